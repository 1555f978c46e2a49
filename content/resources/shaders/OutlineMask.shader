@shader Quillrun/OutlineMask
// An outline's first pass: marks the object's pixels in the stencil and draws no colour. Its depth
// compare ("_ZTest": 8 always, 4 only where the object shows) decides which pixels count as the
// object's, inside which the fill draws nothing.
@property _ZTest Float 8
@queue 3100
@zwrite off
@cull off
@ztest _ZTest
@stencil 1 always replace
@colormask none
@vertex
void main() {
  QR_SETUP_INSTANCE();
  gl_Position = qr_ViewProj * (QR_MODEL * vec4(qr_Vertex, 1.0));
}
@fragment
out vec4 qr_FragColor;
void main() { qr_FragColor = vec4(0.0); }
