/*
 * Turns root signature descriptions into a RootLayout and converts that layout to and from a flat
 * byte blob. Both LayoutFromDesc overloads feed the same templates, AddParameters and AddSamplers,
 * which check the input and append to the layout; the versions differ only in a converter for
 * descriptor ranges. SerializeLayout writes the layout as 32-bit words through Writer, and
 * ParseLayout reads them back through Reader. The two functions must list the same fields in the
 * same order, because the blob holds no field tags.
 */
#include "d3d12/RootLayout.h"

#include <climits>
#include <cstring>

namespace sw {
namespace {

// Written low byte first on a little-endian machine, so the blob starts with the bytes 53 57 52
// 53.
constexpr uint32_t kMagic = 0x53525753;  // "SWRS"

// The visibility values run without gaps from ALL (0) to MESH, so one upper bound is enough.
bool IsVisibility(uint32_t v) {
    return v <= D3D12_SHADER_VISIBILITY_MESH;
}

// Resolves APPEND offsets and checks a table's ranges.
bool AddTable(RootParameter* parameter, std::string* error) {
    if (parameter->ranges.empty()) {
        *error = "A descriptor table must have at least one range.";
        return false;
    }
    // First descriptor slot after the previous range, which is where an APPEND range goes. Two
    // APPEND ranges of 3 and 2 descriptors get offsets 0 and 3, and `next` ends at 5. An explicit
    // offset moves it too: offset 10 with 4 descriptors makes it 14.
    uint32_t next = 0;
    bool samplers = false;
    bool others = false;
    for (RootRange& range : parameter->ranges) {
        if (range.count == 0) {
            *error = "A descriptor range must hold at least one descriptor.";
            return false;
        }
        if (range.type > D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER) {
            *error = "Unknown descriptor range type.";
            return false;
        }
        (range.type == D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER ? samplers : others) = true;
        if (range.offset == D3D12_DESCRIPTOR_RANGE_OFFSET_APPEND) {
            // UINT_MAX marks that the previous range was unbounded and has no end to append to. A
            // range with an explicit offset is still accepted there.
            if (next == UINT_MAX) {
                *error = "A range with APPEND cannot follow an unbounded range.";
                return false;
            }
            range.offset = next;
        }
        next = range.count == UINT_MAX ? UINT_MAX : range.offset + range.count;
    }
    // Tested after the loop because the order of the ranges does not matter; a table made only of
    // samplers passes.
    if (samplers && others) {
        *error = "Sampler ranges cannot share a descriptor table with other range types.";
        return false;
    }
    return true;
}

// A template because the 1.0 and 1.1 range structures share these field names but only the 1.1 one
// has Flags, so the caller passes the flags separately.
template <typename Range>
RootRange ToRange(const Range& range, uint32_t flags) {
    return {range.RangeType,
            range.NumDescriptors,
            range.BaseShaderRegister,
            range.RegisterSpace,
            range.OffsetInDescriptorsFromTableStart,
            flags};
}

// Works on both parameter versions, with `convert` turning one API range into a RootRange. It
// stops at the first invalid parameter, leaving the earlier ones in `layout`, so callers must
// ignore the layout when it returns false.
template <typename Param, typename Convert>
bool AddParameters(const Param* params, uint32_t count, RootLayout* layout, std::string* error,
                   Convert convert) {
    if (count && !params) {
        *error = "pParameters is null.";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // A fresh object each time keeps the fields a parameter type does not use at their zero
        // defaults. SerializeLayout writes those fields for every type, so they need defined
        // values.
        RootParameter parameter;
        parameter.type = params[i].ParameterType;
        parameter.visibility = params[i].ShaderVisibility;
        if (!IsVisibility(parameter.visibility)) {
            *error = "Invalid shader visibility.";
            return false;
        }
        switch (parameter.type) {
            case D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE: {
                const auto& table = params[i].DescriptorTable;
                if (table.NumDescriptorRanges && !table.pDescriptorRanges) {
                    *error = "pDescriptorRanges is null.";
                    return false;
                }
                for (uint32_t r = 0; r < table.NumDescriptorRanges; ++r) {
                    parameter.ranges.push_back(convert(table.pDescriptorRanges[r]));
                }
                // Runs once all ranges are copied, since resolving an APPEND offset depends on the
                // ranges before it. The offsets stored in the layout are therefore final.
                if (!AddTable(&parameter, error))
                    return false;
                break;
            }
            case D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS:
                parameter.shaderRegister = params[i].Constants.ShaderRegister;
                parameter.space = params[i].Constants.RegisterSpace;
                parameter.values = params[i].Constants.Num32BitValues;
                break;
            case D3D12_ROOT_PARAMETER_TYPE_CBV:
            case D3D12_ROOT_PARAMETER_TYPE_SRV:
            case D3D12_ROOT_PARAMETER_TYPE_UAV:
                parameter.shaderRegister = params[i].Descriptor.ShaderRegister;
                parameter.space = params[i].Descriptor.RegisterSpace;
                break;
            default:
                *error = "Unknown root parameter type.";
                return false;
        }
        layout->parameters.push_back(std::move(parameter));
    }
    return true;
}

bool AddSamplers(const D3D12_STATIC_SAMPLER_DESC* samplers, uint32_t count, RootLayout* layout,
                 std::string* error) {
    if (count && !samplers) {
        *error = "pStaticSamplers is null.";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!IsVisibility(samplers[i].ShaderVisibility)) {
            *error = "Invalid static sampler visibility.";
            return false;
        }
        layout->staticSamplers.push_back(samplers[i]);
    }
    return true;
}

// Appends values to a byte vector in the machine's own byte order; Reader copies them back the
// same way.
class Writer {
  public:
    void U32(uint32_t v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        m_bytes.insert(m_bytes.end(), p, p + 4);
    }
    // Stores the exact bit pattern of the float, so a value survives the round trip without
    // rounding.
    void F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    // Moves the buffer out, so this is the last call on a Writer.
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

  private:
    std::vector<uint8_t> m_bytes;
};

// Cursor over bytes it does not own, which must outlive it. A failed read leaves the position
// where it was.
class Reader {
  public:
    Reader(const void* bytes, size_t length)
        : m_bytes(static_cast<const uint8_t*>(bytes)), m_length(length) {}
    bool U32(uint32_t* v) {
        // The position advances only after this test, so it never passes m_length and the
        // subtraction cannot wrap. memcpy then avoids any alignment requirement on the input.
        if (m_length - m_position < 4)
            return false;
        std::memcpy(v, m_bytes + m_position, 4);
        m_position += 4;
        return true;
    }
    // Reads through a uint32_t so that enum fields use the same four-byte encoding as plain
    // numbers.
    template <typename T>
    bool Enum(T* v) {
        uint32_t raw;
        if (!U32(&raw))
            return false;
        *v = static_cast<T>(raw);
        return true;
    }
    bool F32(float* v) {
        uint32_t bits;
        if (!U32(&bits))
            return false;
        std::memcpy(v, &bits, 4);
        return true;
    }
    bool AtEnd() const { return m_position == m_length; }
    size_t Left() const { return m_length - m_position; }

  private:
    const uint8_t* m_bytes;
    size_t m_length;
    size_t m_position = 0;
};

}  // namespace

bool LayoutFromDesc(const D3D12_ROOT_SIGNATURE_DESC& desc, RootLayout* layout, std::string* error) {
    *layout = RootLayout{};
    layout->version = D3D_ROOT_SIGNATURE_VERSION_1_0;
    layout->flags = desc.Flags;
    // Version 1.0 ranges carry no flags; they behave as the 1.1 defaults for 1.0 descriptions.
    auto convert = [](const D3D12_DESCRIPTOR_RANGE& range) { return ToRange(range, 0); };
    // The && skips the samplers once a parameter has failed, so `error` keeps the first message.
    return AddParameters(desc.pParameters, desc.NumParameters, layout, error, convert) &&
           AddSamplers(desc.pStaticSamplers, desc.NumStaticSamplers, layout, error);
}

// The 1.0 case hands over to the other overload. 1.1 follows the same steps but keeps each range's
// own flags. An unsupported version returns before `layout` is touched.
bool LayoutFromDesc(const D3D12_VERSIONED_ROOT_SIGNATURE_DESC& desc, RootLayout* layout, std::string* error) {
    switch (desc.Version) {
        case D3D_ROOT_SIGNATURE_VERSION_1_0:
            return LayoutFromDesc(desc.Desc_1_0, layout, error);
        case D3D_ROOT_SIGNATURE_VERSION_1_1: {
            *layout = RootLayout{};
            layout->version = D3D_ROOT_SIGNATURE_VERSION_1_1;
            layout->flags = desc.Desc_1_1.Flags;
            auto convert = [](const D3D12_DESCRIPTOR_RANGE1& range) { return ToRange(range, range.Flags); };
            return AddParameters(desc.Desc_1_1.pParameters, desc.Desc_1_1.NumParameters, layout, error,
                                 convert) &&
                   AddSamplers(desc.Desc_1_1.pStaticSamplers, desc.Desc_1_1.NumStaticSamplers, layout, error);
        }
        default:
            *error = "Unsupported root signature version.";
            return false;
    }
}

// Writes a five-word header, then six words per parameter followed by six per range, then thirteen
// per static sampler. A layout with one table of two ranges and one sampler takes 20 + 24 + 48 +
// 52 = 144 bytes; an empty one takes 20.
std::vector<uint8_t> SerializeLayout(const RootLayout& layout) {
    Writer w;
    w.U32(kMagic);
    w.U32(layout.version);
    w.U32(layout.flags);
    w.U32(static_cast<uint32_t>(layout.parameters.size()));
    w.U32(static_cast<uint32_t>(layout.staticSamplers.size()));
    for (const RootParameter& p : layout.parameters) {
        w.U32(p.type);
        w.U32(p.visibility);
        w.U32(p.shaderRegister);
        w.U32(p.space);
        w.U32(p.values);
        // The range count comes right before the ranges so that ParseLayout knows how many to
        // read; it is 0 for anything but a table.
        w.U32(static_cast<uint32_t>(p.ranges.size()));
        for (const RootRange& r : p.ranges) {
            w.U32(r.type);
            w.U32(r.count);
            w.U32(r.baseRegister);
            w.U32(r.space);
            w.U32(r.offset);
            w.U32(r.flags);
        }
    }
    for (const D3D12_STATIC_SAMPLER_DESC& s : layout.staticSamplers) {
        w.U32(s.Filter);
        w.U32(s.AddressU);
        w.U32(s.AddressV);
        w.U32(s.AddressW);
        w.F32(s.MipLODBias);
        w.U32(s.MaxAnisotropy);
        w.U32(s.ComparisonFunc);
        w.U32(s.BorderColor);
        w.F32(s.MinLOD);
        w.F32(s.MaxLOD);
        w.U32(s.ShaderRegister);
        w.U32(s.RegisterSpace);
        w.U32(s.ShaderVisibility);
    }
    return w.Take();
}

// Mirrors SerializeLayout field by field. The layout is reset first and filled as reading
// proceeds, so after a failure it may hold a partial result; a null pointer returns before the
// reset.
bool ParseLayout(const void* bytes, size_t length, RootLayout* layout) {
    if (!bytes)
        return false;
    Reader r(bytes, length);
    uint32_t magic, parameterCount, samplerCount;
    *layout = RootLayout{};
    // The || chain evaluates left to right, which makes the reads follow the order of the blob and
    // stops at the first one that fails.
    if (!r.U32(&magic) || magic != kMagic || !r.Enum(&layout->version) || !r.Enum(&layout->flags) ||
        !r.U32(&parameterCount) || !r.U32(&samplerCount)) {
        return false;
    }
    // Every parameter takes at least 24 bytes and every sampler 52: reject counts the bytes cannot hold.
    if (parameterCount > r.Left() / 24 || samplerCount > r.Left() / 52)
        return false;
    for (uint32_t i = 0; i < parameterCount; ++i) {
        RootParameter p;
        uint32_t rangeCount;
        // A range also takes 24 bytes, so the count is limited by what is left after this
        // parameter's own fields: with 48 bytes left, at most 2 ranges pass.
        if (!r.Enum(&p.type) || !r.Enum(&p.visibility) || !r.U32(&p.shaderRegister) || !r.U32(&p.space) ||
            !r.U32(&p.values) || !r.U32(&rangeCount) || rangeCount > r.Left() / 24) {
            return false;
        }
        for (uint32_t j = 0; j < rangeCount; ++j) {
            RootRange range;
            if (!r.Enum(&range.type) || !r.U32(&range.count) || !r.U32(&range.baseRegister) ||
                !r.U32(&range.space) || !r.U32(&range.offset) || !r.U32(&range.flags)) {
                return false;
            }
            p.ranges.push_back(range);
        }
        layout->parameters.push_back(std::move(p));
    }
    for (uint32_t i = 0; i < samplerCount; ++i) {
        D3D12_STATIC_SAMPLER_DESC s;
        if (!r.Enum(&s.Filter) || !r.Enum(&s.AddressU) || !r.Enum(&s.AddressV) || !r.Enum(&s.AddressW) ||
            !r.F32(&s.MipLODBias) || !r.U32(&s.MaxAnisotropy) || !r.Enum(&s.ComparisonFunc) ||
            !r.Enum(&s.BorderColor) || !r.F32(&s.MinLOD) || !r.F32(&s.MaxLOD) || !r.U32(&s.ShaderRegister) ||
            !r.U32(&s.RegisterSpace) || !r.Enum(&s.ShaderVisibility)) {
            return false;
        }
        layout->staticSamplers.push_back(s);
    }
    // Leftover bytes mean the counts do not describe the whole blob, so it is rejected.
    return r.AtEnd();
}

}  // namespace sw
