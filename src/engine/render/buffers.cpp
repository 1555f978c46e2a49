// Graphics buffers: CPU copies the backends upload when their revision moves.
#include <cstring>

#include "engine/render/render_internal.h"

namespace engine {

Result<GraphicsBuffer*> GraphicsBuffer::Create(GraphicsBufferTarget target, int count, int stride) {
  if (!SystemInfo::supportsComputeShaders())
    return Error{1, "GraphicsBuffer: this device has no buffer-fed drawing"};
  if (!IsDefined(target))
    return Error{1, Format("GraphicsBuffer: unknown target {0}", static_cast<int>(target))};
  if (count < 1 || count > (1 << 24))
    return Error{1, Format("GraphicsBuffer: {0} elements is outside 1..16777216", count)};
  if (stride < 4 || stride > 2048 || stride % 4 != 0)
    return Error{1,
                 Format("GraphicsBuffer: a stride of {0} bytes is not a multiple of 4 in 4..2048", stride)};
  auto b = std::unique_ptr<GraphicsBuffer>(new GraphicsBuffer());
  b->target_ = target;
  b->count_ = count;
  b->stride_ = stride;
  // Both factors are widened before they are multiplied: the largest buffer let through, 16777216
  // elements of 2048 bytes, takes 2^35 bytes, more than an int holds.
  b->data_.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(stride), 0);
  return render::Adopt(std::move(b));
}

Status GraphicsBuffer::SetBytes(std::span<const std::byte> bytes, int startElement) {
  const std::size_t stride = static_cast<std::size_t>(stride_);
  // startElement may equal count_, but then only an empty span passes the room check below. With
  // 10 elements of 16 bytes, 32 bytes at element 8 end at 160 and fit; at element 9 they end at
  // 176 and are refused.
  if (startElement < 0 || startElement > count_ || bytes.size() % stride != 0)
    return Status::Fail(Format("GraphicsBuffer: {0} bytes from element {1} are not whole elements of {2}",
                               bytes.size(), startElement, stride_));
  const std::size_t at = static_cast<std::size_t>(startElement) * stride;
  if (at + bytes.size() > data_.size())
    return Status::Fail(Format("GraphicsBuffer: {0} elements from element {1} do not fit in {2}",
                               bytes.size() / stride, startElement, count_));
  if (!bytes.empty()) std::memcpy(data_.data() + at, bytes.data(), bytes.size());
  // An accepted write moves the revision even when it holds no bytes; a refused one has returned
  // above with data and revision unchanged.
  ++revision_;
  return Status::Ok();
}

uint32_t GraphicsBuffer::ReadUInt(int offset) const {
  // A read that would cross the end gives 0: in 20 bytes the last readable offset is 16. The
  // offset need not be a multiple of 4, since the value is copied out bytewise.
  if (offset < 0 || static_cast<std::size_t>(offset) + 4 > data_.size()) return 0;
  uint32_t v = 0;
  std::memcpy(&v, data_.data() + offset, 4);
  return v;
}

void GraphicsBuffer::Release() {
  DestroyAsset(this);
}

}  // namespace engine
