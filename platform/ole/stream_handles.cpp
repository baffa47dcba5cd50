#include "platform/ole/stream_handles.h"

#include "platform/kernel/handle_table.h"

namespace vx::ole {

namespace {

// Never destroyed: threads of a host that exits may still save into and let go of their streams.
HandleTable<ComPtr<IStream>>& Streams() {
  static auto* table = new HandleTable<ComPtr<IStream>>(HandleKind::Stream);
  return *table;
}

// Made as the library loads (see fork_safe_mutex.h).
[[maybe_unused]] const HandleTable<ComPtr<IStream>>& g_streams = Streams();

}  // namespace

HANDLE32 RegisterStream(IStream* stream) {
  if (stream == nullptr) return 0;
  stream->AddRef();
  return Streams().Insert(ComPtr<IStream>(stream));
}

ComPtr<IStream> LookupStream(HANDLE32 handle) {
  auto entry = Streams().Find(handle);
  return entry ? *entry : ComPtr<IStream>();
}

bool ReleaseStreamHandle(HANDLE32 handle) { return Streams().Remove(handle) != nullptr; }

}  // namespace vx::ole
