@shader Quillrun/MinimapHeight
// The minimap's ground: shaded by height from _LowColor at _MinDistance to _HighColor at
// _MaxDistance, so hills and pits read from straight above.
@property _LowColor Color 0.12 0.2 0.12 1
@property _HighColor Color 0.75 0.85 0.6 1
@property _MinDistance Float 0
@property _MaxDistance Float 50
@vertex
out float v_Height;
void main() {
  QR_SETUP_INSTANCE();
  vec4 world = QR_MODEL * vec4(qr_Vertex, 1.0);
  v_Height = world.y;
  gl_Position = qr_ViewProj * world;
}
@fragment
in float v_Height;
out vec4 qr_FragColor;
void main() {
  float span = max(_MaxDistance - _MinDistance, 0.001);
  float h = clamp((v_Height - _MinDistance) / span, 0.0, 1.0);
  qr_FragColor = vec4(mix(_LowColor.rgb, _HighColor.rgb, h), 1.0);
}
