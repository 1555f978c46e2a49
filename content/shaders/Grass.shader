@shader Quillrun/Grass
// Grass blades drawn in one instanced call: each instance takes its matrix from "_GrassBuffer"
// (one 4 x 4 matrix, four vec4 columns, per blade), is lit like the ground, bends in the wind by
// the vertex's height in the blade and thins out toward the edge of the kept chunks around the
// player.
@property _Color Color 0.4 0.7 0.3 1
@property _MainTex Texture white
@property _PlayerPos Vector 0 0 0 0
@property _RenderDistance Float 48
@property _WindStrength Float 0.2
@property _GrassDebug Float 0
@buffer _GrassBuffer
@cull off
@vertex
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out float v_Height;
void main() {
  QR_SETUP_INSTANCE();
  int first = gl_InstanceID * 4;
  mat4 blade = mat4(texelFetch(_GrassBuffer, first), texelFetch(_GrassBuffer, first + 1),
                    texelFetch(_GrassBuffer, first + 2), texelFetch(_GrassBuffer, first + 3));
  vec4 world = blade * vec4(qr_Vertex, 1.0);
  float h = qr_Vertex.y;
  float phase = world.x * 0.35 + world.z * 0.27;
  world.x += sin(qr_Time * 1.7 + phase) * _WindStrength * h;
  world.z += cos(qr_Time * 1.3 + phase) * _WindStrength * 0.5 * h;
  v_WorldPos = world.xyz;
  v_Normal = vec3(0.0, 1.0, 0.0);
  v_UV = qr_UV0 * _MainTex_ST.xy + _MainTex_ST.zw;
  v_Height = h;
  gl_Position = qr_ViewProj * world;
}
@fragment
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in float v_Height;
out vec4 qr_FragColor;
void main() {
  if (_GrassDebug > 0.5) {
    qr_FragColor = vec4(1.0, 0.0, 1.0, 1.0);
    return;
  }
  float d = length(v_WorldPos.xz - _PlayerPos.xz);
  if (d > _RenderDistance) discard;
  vec4 albedo = texture(_MainTex, v_UV) * _Color;
  vec3 base = albedo.rgb * mix(0.55, 1.15, clamp(v_Height * 2.0, 0.0, 1.0));
  vec3 c = QR_Lighting(v_WorldPos, v_Normal, base);
  qr_FragColor = vec4(QR_ApplyFog(c, v_WorldPos), 1.0);
}
