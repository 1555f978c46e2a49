@shader Quillrun/Player
// The player's character: a toon look with a cool dark tone (the Gooch shade) on the unlit side,
// the skin's albedo map and colour, optional emission, alpha clipping for cut-out parts, faces
// shown by _RenderFace (0 both, 1 back only, 2 front only), sine or stuttering vertex motion, a rim
// and the status-effect tint (iridescence) that shimmers over the body.
@property _AlbedoMap Texture white
@property _MainTex Texture white
@property _AlbedoColor Color 1 1 1 1
@property _Color Color 1 1 1 1
@property _EmissionColor Color 0 0 0 1
@property _EmissionMap Texture white
@property _GoochDarkColor Color 0.5019608 0.5019608 0.5019608 1
@property _IndirectFade Float 1
@property _RenderFace Float 2
@property _AlphaClipping Float 0
@property _AlphaCutoff Float 0.5
@property _Outline Float 1
@property _VertexAnimation Float 0
@property _VertexAnimationIntensity Float 0
@property _VertexAnimationStutter Float 0
@property _VertexAnimationFrequency Vector 2.5 2.5 2.5 0
@property _Iridescence Float 0
@property _IridescenceColor Color 0 0 0 0
@property _IridescenceSize Float 0.18
@property _Rim Float 0
@property _RimColor Color 1 1 1 1
@property _RimSize Float 0.5
@property _OutlineColor Color 0 0 0 1
@keyword _MK_EMISSION
@keyword _MK_EMISSION_MAP
@keyword _MK_VERTEX_ANIMATION_SINE
@keyword _MK_VERTEX_ANIMATION_STUTTER
@keyword _MK_IRIDESCENCE_DEFAULT
@keyword _IRIDESCENCE_ON
@queue 2000
@cull off
@vertex
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
void main() {
  QR_SETUP_INSTANCE();
  vec3 p = qr_Vertex;
#if defined(_MK_VERTEX_ANIMATION_SINE) || defined(_MK_VERTEX_ANIMATION_STUTTER)
  if (_VertexAnimation > 0.5) {
    float t = qr_Time;
#if defined(_MK_VERTEX_ANIMATION_STUTTER)
    // Stutter: the motion holds and jumps, six times a second.
    if (_VertexAnimationStutter > 0.5) t = floor(t * 6.0) / 6.0;
#endif
    vec3 f = _VertexAnimationFrequency.xyz;
    p += qr_Normal * _VertexAnimationIntensity * sin(t * f + p.yzx * 7.0);
  }
#endif
  vec4 world = QR_MODEL * vec4(p, 1.0);
  v_WorldPos = world.xyz;
  v_Normal = QR_NormalToWorld(qr_Normal);
  v_UV = qr_UV0;
  gl_Position = qr_ViewProj * world;
}
@fragment
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
out vec4 qr_FragColor;
void main() {
  if (_RenderFace > 0.5 && _RenderFace < 1.5 && gl_FrontFacing) discard;
  if (_RenderFace > 1.5 && !gl_FrontFacing) discard;
  vec4 albedo = texture(_AlbedoMap, v_UV) * _AlbedoColor;
  if (_AlphaClipping > 0.5 && albedo.a < _AlphaCutoff) discard;
  vec3 n = normalize(gl_FrontFacing ? v_Normal : -v_Normal);
  vec3 v = normalize(qr_CameraPos - v_WorldPos);
  float lit = clamp(dot(n, qr_SunDirection) * 0.5 + 0.5, 0.0, 1.0);
  // Light side: the albedo lit by the sun; dark side: the albedo pulled toward the cool tone.
  vec3 dark = albedo.rgb * _GoochDarkColor.rgb;
  vec3 c = mix(dark, albedo.rgb, smoothstep(0.35, 0.65, lit)) * mix(vec3(1.0), qr_SunColor.rgb, 0.5);
  c += albedo.rgb * qr_Ambient.rgb * _IndirectFade;
#if defined(_MK_EMISSION)
  vec3 e = _EmissionColor.rgb;
#if defined(_MK_EMISSION_MAP)
  e *= texture(_EmissionMap, v_UV).rgb;
#endif
  c += e;
#endif
  float facing = clamp(dot(n, v), 0.0, 1.0);
  if (_Rim > 0.5) c = mix(c, _RimColor.rgb, step(1.0 - clamp(_RimSize, 0.0, 1.0), 1.0 - facing));
#if defined(_MK_IRIDESCENCE_DEFAULT) && defined(_IRIDESCENCE_ON)
  if (_Iridescence > 0.5) {
    // The tint floods the body, strongest toward the silhouette, over a band _IridescenceSize wide.
    float band = smoothstep(0.0, max(_IridescenceSize, 0.01) * 4.0, 1.0 - facing);
    c = mix(c, _IridescenceColor.rgb, clamp(0.6 + 0.4 * band, 0.0, 1.0) * _IridescenceColor.a);
  }
#endif
  qr_FragColor = vec4(QR_ApplyFog(c, v_WorldPos), 1.0);
}
