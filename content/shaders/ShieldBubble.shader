@shader Quillrun/ShieldBubble
// The shield power-up's bubble: a see-through shell, brighter toward its rim, whose alpha blinks.
@property _MainColor Color 0.45 0.75 1 1
@queue 3000
@blend alpha
@zwrite off
@cull back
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
  float facing = clamp(dot(normalize(v_Normal), normalize(qr_CameraPos - v_WorldPos)), 0.0, 1.0);
  float rim = 0.25 + 0.75 * pow(1.0 - facing, 2.0);
  qr_FragColor = vec4(_MainColor.rgb, _MainColor.a * rim * 0.6);
}
