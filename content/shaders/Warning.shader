@shader Quillrun/Warning
// The enemies' attack warnings (the ground disc and its ring, the line's bar): one see-through
// colour that the warning-colour setting chooses.
@property _MainColor Color 1 0.16 0.16 0.5
@queue 3000
@blend alpha
@zwrite off
@cull off
@vertex
void main() {
  QR_SETUP_INSTANCE();
  gl_Position = qr_ViewProj * (QR_MODEL * vec4(qr_Vertex, 1.0));
}
@fragment
out vec4 qr_FragColor;
void main() { qr_FragColor = _MainColor; }
