@shader Quillrun/OutlineFill
// An outline's second pass: the mesh pushed out along its smooth normals (uv channel 3; its own
// normals where that channel is zero) by "_OutlineWidth" thousandths of its distance, drawn in
// "_OutlineColor" outside the pixels the mask marked. "_ZTest" (8 always, 4 where nothing covers
// it, 5 only where something does) decides whether it shows through other things.
@property _OutlineColor Color 1 1 1 1
@property _OutlineWidth Float 2
@property _ZTest Float 8
@queue 3110
@blend alpha
@zwrite off
@cull off
@ztest _ZTest
@stencil 1 notequal keep
@colormask rgb
@vertex
void main() {
  QR_SETUP_INSTANCE();
  vec3 n = any(notEqual(qr_UV3, vec3(0.0))) ? qr_UV3 : qr_Normal;
  vec4 viewPos = qr_View * (QR_MODEL * vec4(qr_Vertex, 1.0));
  vec3 viewNormal = mat3(qr_View) * QR_NormalToWorld(n);
  float len = length(viewNormal);
  if (len > 1e-5) viewPos.xyz += viewNormal / len * (-viewPos.z) * _OutlineWidth / 1000.0;
  gl_Position = qr_Proj * viewPos;
}
@fragment
out vec4 qr_FragColor;
void main() { qr_FragColor = _OutlineColor; }
