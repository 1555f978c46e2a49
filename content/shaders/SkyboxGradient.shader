@shader Skybox/Gradient
// Sky material: horizon colour blending up to the sky colour and down to the ground colour.
@property _SkyColor Color 0.25 0.45 0.8 1
@property _HorizonColor Color 0.7 0.8 0.9 1
@property _GroundColor Color 0.35 0.33 0.3 1
@property _Exponent Float 1.5
@zwrite off
@cull off
@vertex
out vec3 v_Ray;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vec4 far = qr_InverseViewProj * vec4(p, 1.0, 1.0);
  v_Ray = far.xyz / far.w - qr_CameraPos;
  gl_Position = vec4(p, 1.0, 1.0);
}
@fragment
in vec3 v_Ray;
out vec4 qr_FragColor;
void main() {
  float y = normalize(v_Ray).y;
  vec3 c = y >= 0.0 ? mix(_HorizonColor.rgb, _SkyColor.rgb, pow(y, 1.0 / max(_Exponent, 0.01)))
                    : mix(_HorizonColor.rgb, _GroundColor.rgb, pow(-y, 0.5));
  qr_FragColor = vec4(c, 1.0);
}
