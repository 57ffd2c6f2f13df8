// IWICMetadataQueryReader over a frame's MetadataTable. Names compare without regard to ASCII case,
// as the query language does; a missing name is WINCODEC_ERR_PROPERTYNOTFOUND.
#pragma once

#include "wic/Metadata.h"
#include "com/ComObject.h"

#include <wincodec.h>

namespace sw::wic {

class MetadataQueryReader final : public ComObject<IWICMetadataQueryReader, IUnknown> {
  public:
    explicit MetadataQueryReader(MetadataTable table) : m_table(std::move(table)) {}

    HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID* format) override;
    HRESULT STDMETHODCALLTYPE GetLocation(UINT maxLength, WCHAR* namespaceName, UINT* actualLength) override;
    HRESULT STDMETHODCALLTYPE GetMetadataByName(LPCWSTR name, PROPVARIANT* value) override;
    HRESULT STDMETHODCALLTYPE GetEnumerator(IEnumString** names) override;

  private:
    MetadataTable m_table;
};

}  // namespace sw::wic
