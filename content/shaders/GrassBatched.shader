@shader GrassBatched
// Grass drawn from a compute-filled blade buffer. This renderer has no compute stage, so the
// shader loads but reports itself unsupported and the grass takes its no-grass path.
@property _Color Color 0.4 0.7 0.3 1
@property _MainTex Texture white
@property _PlayerPos Vector 0 0 0 0
@property _RenderDistance Float 48
@property _WindStrength Float 0.2
@property _GrassDebug Float 0
@requires compute
@cull off
@vertex
void main() {
  QR_SETUP_INSTANCE();
  gl_Position = qr_ViewProj * (QR_MODEL * vec4(qr_Vertex, 1.0));
}
@fragment
out vec4 qr_FragColor;
void main() { qr_FragColor = _GrassDebug > 0.5 ? vec4(1.0, 0.0, 1.0, 1.0) : _Color; }
