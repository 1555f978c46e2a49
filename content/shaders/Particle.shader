@shader Quillrun/Particle
// Camera-facing particle quads: a soft round dot in the particle's colour (instanced), times the
// texture. Alpha-blended, drawn after the opaque world.
@property _Color Color 1 1 1 1
@property _MainTex Texture white
@property _Softness Float 0.35
@instanced _Color
@queue 3000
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
  float d = length(v_UV * 2.0 - 1.0);
  float edge = 1.0 - smoothstep(1.0 - max(_Softness, 0.001), 1.0, d);
  vec4 c = texture(_MainTex, v_UV * _MainTex_ST.xy + _MainTex_ST.zw) * _Color;
  qr_FragColor = vec4(c.rgb, c.a * edge);
}
