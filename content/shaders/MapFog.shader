@shader Quillrun/MapFog
// The full map's fog, drawn by the map camera on a plane over the stage: _FogTex holds one cell per
// texel over the square of _WorldSize around the origin, 0 fogged and 1 clear; the fog is _Color.
@property _Color Color 0.05 0.06 0.08 1
@property _FogTex Texture black
@property _WorldSize Float 1000
@queue 3000
@blend alpha
@zwrite off
@cull off
@vertex
out vec3 v_WorldPos;
void main() {
  QR_SETUP_INSTANCE();
  vec4 world = QR_MODEL * vec4(qr_Vertex, 1.0);
  v_WorldPos = world.xyz;
  gl_Position = qr_ViewProj * world;
}
@fragment
in vec3 v_WorldPos;
out vec4 qr_FragColor;
void main() {
  vec2 uv = (v_WorldPos.xz + vec2(_WorldSize * 0.5)) / max(_WorldSize, 1.0);
  float clear = texture(_FogTex, uv).r;
  qr_FragColor = vec4(_Color.rgb, _Color.a * (1.0 - clear));
}
