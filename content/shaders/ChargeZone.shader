@shader Quillrun/ChargeZone
// A boss arena's charge zone: a flat see-through disc in one colour, fading in as it charges.
@property _MainColor Color 0 0 0 0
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
void main() {
  qr_FragColor = vec4(_MainColor.rgb, _MainColor.a * 0.7);
}
