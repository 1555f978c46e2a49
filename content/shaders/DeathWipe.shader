@shader Quillrun/DeathWipe
// The death screen's block wipe over a screen quad: a 16 x 9 grid of blocks, each growing from its
// centre over its own share of _Progress, the outer blocks first, so the screen fills from the
// edges in. The HUD draws the same rule with its block images (DeathScreenBlocksUI).
@property _Color Color 0.02 0 0 1
@property _Progress Float 0
@queue 4000
@blend alpha
@zwrite off
@cull off
@vertex
out vec2 v_UV;
void main() {
  QR_SETUP_INSTANCE();
  v_UV = qr_UV0;
  gl_Position = qr_ViewProj * (QR_MODEL * vec4(qr_Vertex, 1.0));
}
@fragment
in vec2 v_UV;
out vec4 qr_FragColor;
void main() {
  vec2 grid = vec2(16.0, 9.0);
  vec2 cell = floor(v_UV * grid);
  vec2 local = fract(v_UV * grid) - 0.5;
  // Blocks farther from the centre start earlier; the farthest at 0, the centre ones at 0.5.
  vec2 fromCentre = (cell + 0.5 - grid * 0.5) / (grid * 0.5);
  float start = 0.5 * (1.0 - clamp(length(fromCentre) / 1.4142, 0.0, 1.0));
  float size = clamp((_Progress - start) * 2.0, 0.0, 1.0);
  if (max(abs(local.x), abs(local.y)) > size * 0.5 + 0.01) discard;
  qr_FragColor = _Color;
}
