@shader Quillrun/Explosion
// A growing blast sphere: its main colour, alpha-blended, brighter toward the rim facing the
// camera so the sphere reads as a shell.
@property _MainColor Color 1 0.8 0.4 1
@queue 3000
@blend alpha
@zwrite off
@cull off
@vertex
out vec3 v_Normal;
out vec3 v_World;
void main() {
  QR_SETUP_INSTANCE();
  vec4 world = QR_MODEL * vec4(qr_Vertex, 1.0);
  v_World = world.xyz;
  v_Normal = QR_NormalToWorld(qr_Normal);
  gl_Position = qr_ViewProj * world;
}
@fragment
in vec3 v_Normal;
in vec3 v_World;
out vec4 qr_FragColor;
void main() {
  vec3 toEye = normalize(qr_CameraPos - v_World);
  float rim = 1.0 - abs(dot(normalize(v_Normal), toEye));
  qr_FragColor = vec4(_MainColor.rgb * (0.8 + 0.4 * rim), _MainColor.a * (0.6 + 0.4 * rim));
}
