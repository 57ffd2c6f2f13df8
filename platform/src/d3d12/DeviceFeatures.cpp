// CheckFeatureSupport: what the software GPU reports about itself.
#include "d3d12/Device.h"
#include "gpu/Formats.h"
#include "gpu/FormatConvert.h"
#include "d3d12/Validation.h"

#include <cstring>

namespace sw {
namespace {

// Returns null for a null pointer or for any size other than exactly sizeof(T), so each case below
// rejects both mistakes with one test before it touches the caller's memory.
template <typename T>
T* As(void* data, UINT size) {
    return data && size == sizeof(T) ? static_cast<T*>(data) : nullptr;
}

}  // namespace

// Each case checks the size first, then reads the input fields of the structure and writes the
// answer into the same structure. The removal state is not consulted, so the answers stay
// available on a removed device.
HRESULT Device::CheckFeatureSupport(D3D12_FEATURE feature, void* data, UINT dataSize) {
    switch (feature) {
        case D3D12_FEATURE_D3D12_OPTIONS: {
            auto* options = As<D3D12_FEATURE_DATA_D3D12_OPTIONS>(data, dataSize);
            if (!options)
                return E_INVALIDARG;
            // Options that are not assigned below thus read as zero, which means FALSE or not
            // supported.
            std::memset(options, 0, sizeof *options);
            options->ResourceBindingTier = D3D12_RESOURCE_BINDING_TIER_1;
            options->TiledResourcesTier = D3D12_TILED_RESOURCES_TIER_NOT_SUPPORTED;
            options->ResourceHeapTier = D3D12_RESOURCE_HEAP_TIER_1;
            options->CrossNodeSharingTier = D3D12_CROSS_NODE_SHARING_TIER_NOT_SUPPORTED;
            options->MinPrecisionSupport = D3D12_SHADER_MIN_PRECISION_SUPPORT_NONE;
            return S_OK;
        }
        case D3D12_FEATURE_ARCHITECTURE: {
            auto* architecture = As<D3D12_FEATURE_DATA_ARCHITECTURE>(data, dataSize);
            // NodeIndex is an input. GetNodeCount reports a single node, so 0 is the only valid
            // index.
            if (!architecture || architecture->NodeIndex != 0)
                return E_INVALIDARG;
            // CPU memory is GPU memory here.
            architecture->TileBasedRenderer = FALSE;
            architecture->UMA = TRUE;
            architecture->CacheCoherentUMA = TRUE;
            return S_OK;
        }
        case D3D12_FEATURE_FEATURE_LEVELS: {
            auto* levels = As<D3D12_FEATURE_DATA_FEATURE_LEVELS>(data, dataSize);
            if (!levels || !levels->pFeatureLevelsRequested || levels->NumFeatureLevels == 0)
                return E_INVALIDARG;
            bool found = false;
            // Only a starting value; found tells whether it has been replaced by a real match.
            D3D_FEATURE_LEVEL best = D3D_FEATURE_LEVEL_1_0_CORE;
            for (UINT i = 0; i < levels->NumFeatureLevels; ++i) {
                const D3D_FEATURE_LEVEL level = levels->pFeatureLevelsRequested[i];
                // The request may be in any order. On a device at 12_0, the list 11_0, 12_1, 11_1
                // first takes 11_0, skips 12_1 as too high, then moves up to 11_1.
                if (level <= m_featureLevel && (!found || level > best)) {
                    best = level;
                    found = true;
                }
            }
            // Every requested level is above the device's own; MaxSupportedFeatureLevel is left
            // untouched.
            if (!found)
                return DXGI_ERROR_UNSUPPORTED;
            levels->MaxSupportedFeatureLevel = best;
            return S_OK;
        }
        case D3D12_FEATURE_FORMAT_SUPPORT: {
            auto* support = As<D3D12_FEATURE_DATA_FORMAT_SUPPORT>(data, dataSize);
            if (!support)
                return E_INVALIDARG;
            // Cleared before the lookup, so that a caller who ignores the E_FAIL below still sees
            // no support.
            support->Support1 = D3D12_FORMAT_SUPPORT1_NONE;
            support->Support2 = D3D12_FORMAT_SUPPORT2_NONE;
            const FormatInfo* info = GetFormatInfo(support->Format);
            if (!info)
                return E_FAIL;  // as documented for formats the device does not support
            UINT flags = D3D12_FORMAT_SUPPORT1_TEXTURE2D;
            // Any one of the three conditions is enough for shader load, while sampling below
            // insists on a texel loader. A format can therefore report load without sample.
            if (support->Format == info->family || GetTexelLoad(support->Format) ||
                GetSpanStore(support->Format)) {
                flags |= D3D12_FORMAT_SUPPORT1_SHADER_LOAD;
            }
            // The same test that CreateShaderResourceView applies to the view format; the two must
            // agree, or a format reported here as sampleable would be refused there.
            if (GetTexelLoad(support->Format))
                flags |= D3D12_FORMAT_SUPPORT1_SHADER_SAMPLE;
            // CreateRenderTargetView likewise requires a span store, so this flag and that check
            // have to change together.
            if (GetSpanStore(support->Format)) {
                flags |= D3D12_FORMAT_SUPPORT1_RENDER_TARGET | D3D12_FORMAT_SUPPORT1_DISPLAY;
            }
            if (info->uses & kUseVertex)
                flags |= D3D12_FORMAT_SUPPORT1_IA_VERTEX_BUFFER;
            support->Support1 = static_cast<D3D12_FORMAT_SUPPORT1>(flags);
            return S_OK;
        }
        case D3D12_FEATURE_SHADER_MODEL: {
            // On input HighestShaderModel is the highest model the application knows, on output
            // the lower of that and 5.1: 6.0 comes back as 5.1, and 5.1 or less stays as it is.
            auto* model = As<D3D12_FEATURE_DATA_SHADER_MODEL>(data, dataSize);
            if (!model)
                return E_INVALIDARG;
            // The native programs stand in for shader model 5.1 bytecode.
            if (model->HighestShaderModel > D3D_SHADER_MODEL_5_1)
                model->HighestShaderModel = D3D_SHADER_MODEL_5_1;
            return S_OK;
        }
        case D3D12_FEATURE_ROOT_SIGNATURE: {
            auto* root = As<D3D12_FEATURE_DATA_ROOT_SIGNATURE>(data, dataSize);
            if (!root)
                return E_INVALIDARG;
            // HighestVersion works the same way, with a lower bound too: 1.0 and 1.1 return
            // unchanged, higher values become 1.1, and anything below 1.0 is an error.
            if (root->HighestVersion < D3D_ROOT_SIGNATURE_VERSION_1_0)
                return E_INVALIDARG;
            if (root->HighestVersion > D3D_ROOT_SIGNATURE_VERSION_1_1) {
                root->HighestVersion = D3D_ROOT_SIGNATURE_VERSION_1_1;
            }
            return S_OK;
        }
        default:
            // The caller's data is not modified for a feature that is not handled.
            SW_UNSUPPORTED("CheckFeatureSupport for this feature");
            return E_INVALIDARG;
    }
}

}  // namespace sw
