@shader Quillrun/Unlit
// Flat colour x texture, untouched by lights; fog still applies.
@property _Color Color 1 1 1 1
@property _MainTex Texture white
@instanced _Color
@vertex
out vec3 v_WorldPos;
out vec2 v_UV;
void main() {
  QR_SETUP_INSTANCE();
  vec4 world = QR_MODEL * vec4(qr_Vertex, 1.0);
  v_WorldPos = world.xyz;
  v_UV = qr_UV0 * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = qr_ViewProj * world;
}
@fragment
in vec3 v_WorldPos;
in vec2 v_UV;
out vec4 qr_FragColor;
void main() {
  vec4 c = texture(_MainTex, v_UV) * _Color;
  qr_FragColor = vec4(QR_ApplyFog(c.rgb, v_WorldPos), c.a);
}
