// IWICMetadataQueryReader over a frame's MetadataTable. Names compare without regard to ASCII case,
// as the query language does; a missing name is WINCODEC_ERR_PROPERTYNOTFOUND.
#pragma once

#include "wic/Metadata.h"
#include "wic/WicObject.h"

namespace sw::wic {

class MetadataQueryReader final : public WicObject<IWICMetadataQueryReader, IUnknown> {
  public:
    explicit MetadataQueryReader(MetadataTable table) : table_(std::move(table)) {}

    HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID* format) override;
    HRESULT STDMETHODCALLTYPE GetLocation(UINT maxLength, WCHAR* namespaceName, UINT* actualLength) override;
    HRESULT STDMETHODCALLTYPE GetMetadataByName(LPCWSTR name, PROPVARIANT* value) override;
    HRESULT STDMETHODCALLTYPE GetEnumerator(IEnumString** names) override;

  private:
    MetadataTable table_;
};

}  // namespace sw::wic
