@shader Quillrun/Line
// Lines and trails: vertex colour x colour x texture, alpha-blended, both faces.
@property _Color Color 1 1 1 1
@property _MainTex Texture white
@queue 3000
@blend alpha
@zwrite off
@cull off
@vertex
out vec2 v_UV;
out vec4 v_Color;
void main() {
  QR_SETUP_INSTANCE();
  v_UV = qr_UV0 * _MainTex_ST.xy + _MainTex_ST.zw;
  v_Color = qr_Color;
  gl_Position = qr_ViewProj * (QR_MODEL * vec4(qr_Vertex, 1.0));
}
@fragment
in vec2 v_UV;
in vec4 v_Color;
out vec4 qr_FragColor;
void main() { qr_FragColor = texture(_MainTex, v_UV) * _Color * v_Color; }
