@shader Quillrun/Warning
// The enemies' attack warnings (the ground disc and its ring, the line's bar): one see-through
// colour that the warning-colour setting chooses, through the look's picture (the circle's ring has
// one; white is none).
@property _MainColor Color 1 0.16 0.16 0.5
@property _MainTex Texture white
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
void main() { qr_FragColor = texture(_MainTex, v_UV) * _MainColor; }
