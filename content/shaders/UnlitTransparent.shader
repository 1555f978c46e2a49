@shader Quillrun/UnlitTransparent
// Alpha-blended colour x texture for effects, zones and overlays in the world.
@property _Color Color 1 1 1 1
@property _MainTex Texture white
@instanced _Color
@queue 3000
@blend alpha
@zwrite off
@cull off
@vertex
out vec2 v_UV;
void main() {
  QR_SETUP_INSTANCE();
  v_UV = qr_UV0 * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = qr_ViewProj * (QR_MODEL * vec4(qr_Vertex, 1.0));
}
@fragment
in vec2 v_UV;
out vec4 qr_FragColor;
void main() { qr_FragColor = texture(_MainTex, v_UV) * _Color; }
