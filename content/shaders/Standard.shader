@shader Quillrun/Standard
// Lit opaque surface: albedo texture x colour, sun + ambient + point lights, emission, fog.
@property _Color Color 1 1 1 1
@property _MainTex Texture white
@property _EmissionColor Color 0 0 0 1
@property _Glossiness Float 0.5
@property _Cutoff Float 0.5
@keyword _EMISSION _ALPHATEST_ON
@instanced _Color _EmissionColor
@queue 2000
@vertex
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
void main() {
  QR_SETUP_INSTANCE();
  vec4 world = QR_MODEL * vec4(qr_Vertex, 1.0);
  v_WorldPos = world.xyz;
  v_Normal = QR_NormalToWorld(qr_Normal);
  v_UV = qr_UV0 * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = qr_ViewProj * world;
}
@fragment
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
out vec4 qr_FragColor;
void main() {
  vec4 albedo = texture(_MainTex, v_UV) * _Color;
#ifdef _ALPHATEST_ON
  if (albedo.a < _Cutoff) discard;
#endif
  vec3 c = QR_Lighting(v_WorldPos, v_Normal, albedo.rgb);
#ifdef _EMISSION
  c += _EmissionColor.rgb;
#endif
  qr_FragColor = vec4(QR_ApplyFog(c, v_WorldPos), albedo.a);
}
