@shader Quillrun/EnemyDissolve
// A dying enemy: fragments drop out as _DissolveAmount runs from 0 to 1 while the surface swells
// along its normals by _DisplacementStrength.
@property _Color Color 1 1 1 1
@property _DissolveAmount Float 0
@property _DisplacementStrength Float 0
@queue 2000
@vertex
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec3 v_Local;
void main() {
  QR_SETUP_INSTANCE();
  vec3 p = qr_Vertex + qr_Normal * _DisplacementStrength;
  vec4 world = QR_MODEL * vec4(p, 1.0);
  v_WorldPos = world.xyz;
  v_Normal = QR_NormalToWorld(qr_Normal);
  v_Local = qr_Vertex;
  gl_Position = qr_ViewProj * world;
}
@fragment
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec3 v_Local;
out vec4 qr_FragColor;
void main() {
  float noise = fract(sin(dot(floor(v_Local * 12.0), vec3(12.9898, 78.233, 37.719))) * 43758.5453);
  if (noise < _DissolveAmount) discard;
  vec3 c = QR_Lighting(v_WorldPos, normalize(v_Normal), _Color.rgb);
  qr_FragColor = vec4(QR_ApplyFog(c, v_WorldPos), 1.0);
}
