@shader Quillrun/Enemy
// Enemies: the kind's colour, lit, with the debuff tint (a specular glint and an albedo factor)
// and the invulnerability rim written per enemy, the kind's colour too, so a crowd of mixed kinds of one shape
// draws in one instanced call per walk pose.
@property _Color Color 1 1 1 1
@property _SpecularColor Color 0 0 0 1
@property _AlbedoColor Color 1 1 1 1
@property _RimColor Color 0 1 1 0
@instanced _Color _SpecularColor _AlbedoColor _RimColor
@queue 2000
@vertex
out vec3 v_WorldPos;
out vec3 v_Normal;
void main() {
  QR_SETUP_INSTANCE();
  vec4 world = QR_MODEL * vec4(qr_Vertex, 1.0);
  v_WorldPos = world.xyz;
  v_Normal = QR_NormalToWorld(qr_Normal);
  gl_Position = qr_ViewProj * world;
}
@fragment
in vec3 v_WorldPos;
in vec3 v_Normal;
out vec4 qr_FragColor;
void main() {
  vec3 n = normalize(v_Normal);
  vec3 v = normalize(qr_CameraPos - v_WorldPos);
  vec3 albedo = _Color.rgb * _AlbedoColor.rgb;
  vec3 c = QR_Lighting(v_WorldPos, n, albedo);
  float facing = clamp(dot(n, v), 0.0, 1.0);
  c += _SpecularColor.rgb * (0.35 + 0.65 * pow(facing, 8.0));
  c += _RimColor.rgb * _RimColor.a * pow(1.0 - facing, 3.0);
  qr_FragColor = vec4(QR_ApplyFog(c, v_WorldPos), 1.0);
}
