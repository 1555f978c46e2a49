@shader Quillrun/Triplanar
// Lit terrain textured by world position, so a generated mesh needs no uv: the ground texture on
// surfaces that face up, the side texture on steep ones, and below _BelowY the ground's own
// below-level texture. Untextured, it reads as its colour alone.
@property _Color Color 1 1 1 1
@property _MainTex Texture white
@property _BelowYTexture Texture white
@property _MainTexSide Texture white
@property _TextureScale Float 0.1
@property _BelowY Float -1000
@instanced _Color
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
  vec3 w = abs(n);
  w = w / max(w.x + w.y + w.z, 1e-5);
  vec2 top = v_WorldPos.xz * _TextureScale;
  vec4 ground = v_WorldPos.y < _BelowY ? texture(_BelowYTexture, top) : texture(_MainTex, top);
  vec4 sideX = texture(_MainTexSide, v_WorldPos.zy * _TextureScale);
  vec4 sideZ = texture(_MainTexSide, v_WorldPos.xy * _TextureScale);
  vec4 albedo = (ground * w.y + sideX * w.x + sideZ * w.z) * _Color;
  vec3 c = QR_Lighting(v_WorldPos, n, albedo.rgb);
  qr_FragColor = vec4(QR_ApplyFog(c, v_WorldPos), 1.0);
}
