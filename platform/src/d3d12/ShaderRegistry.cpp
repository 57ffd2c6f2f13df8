/*
 * Keeps a process-wide table of native shader programs by name and resolves bytecode records
 * against it. SwRegisterShaderProgram fills the table; ResolveShader looks up the name in a record
 * and accepts the program only if both describe the same interface. The table stores bare
 * pointers, so a registered program must outlive its use.
 */
#include "d3d12/ShaderRegistry.h"

#include "d3d12/Validation.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace sw {
namespace {

class Programs {
  public:
    static Programs& Get() {
        // Built on first use, so registrations made during static initialization work in any
        // order.
        static Programs programs;
        return programs;
    }
    void Add(const char* name, const SwShaderProgram* program) {
        std::lock_guard lock(m_mutex);
        // Registering a name again replaces the earlier program.
        m_programs[name] = program;
    }
    const SwShaderProgram* Find(const std::string& name) {
        std::lock_guard lock(m_mutex);
        const auto found = m_programs.find(name);
        return found == m_programs.end() ? nullptr : found->second;
    }

  private:
    std::mutex m_mutex;
    std::map<std::string, const SwShaderProgram*> m_programs;
};

bool SameSignature(const SwSignature& a, const SwSignature& b) {
    // The limit keeps the loop inside the element arrays, since one of the counts comes from the
    // bytecode.
    if (a.count != b.count || a.count > SW_SHADER_MAX_ELEMENTS)
        return false;
    for (uint32_t i = 0; i < a.count; ++i) {
        const SwSignatureElement& x = a.elements[i];
        const SwSignatureElement& y = b.elements[i];
        if (std::strncmp(x.semantic, y.semantic, SW_SHADER_SEMANTIC_SIZE) != 0 ||
            x.semanticIndex != y.semanticIndex || x.systemValue != y.systemValue ||
            x.components != y.components) {
            return false;
        }
    }
    return true;
}

}  // namespace

const SwShaderProgram* ResolveShader(const void* bytecode, size_t length, SwShaderStage stage,
                                     const char* what) {
    if (!bytecode || length < sizeof(SwShaderBytecode)) {
        SW_VALIDATION_ERROR("%s: shader bytecode missing or too short (%zu bytes)", what, length);
        return nullptr;
    }
    SwShaderBytecode record;
    // Copied out because the bytecode pointer need not be aligned for the record.
    std::memcpy(&record, bytecode, sizeof record);
    if (record.magic != SW_SHADER_MAGIC || record.version != SW_SHADER_VERSION) {
        SW_VALIDATION_ERROR("%s: not software-GPU shader bytecode (magic 0x%08x, version %u)", what,
                            record.magic, record.version);
        return nullptr;
    }
    if (record.stage != static_cast<uint32_t>(stage)) {
        SW_VALIDATION_ERROR("%s: shader stage %u given where stage %u is expected", what, record.stage,
                            stage);
        return nullptr;
    }
    // The length is bounded by the field, so a name that fills it needs no terminator.
    const std::string name(record.name, strnlen(record.name, sizeof record.name));
    const SwShaderProgram* program = Programs::Get().Find(name);
    if (!program) {
        // Calls DebugMessage directly, so unlike the errors above this does not depend on the
        // debug layer being enabled.
        DebugMessage("%s: no native program registered for shader '%s'", what, name.c_str());
        return nullptr;
    }
    // Compares the masks as well as the signatures, so a program whose resource use has changed is
    // refused too.
    if (program->stage != record.stage || !SameSignature(program->inputs, record.inputs) ||
        !SameSignature(program->outputs, record.outputs) || program->inputsRead != record.inputsRead ||
        program->textureMask != record.textureMask || program->samplerMask != record.samplerMask) {
        DebugMessage("%s: bytecode of shader '%s' does not match its native program (stale build?)", what,
                     name.c_str());
        return nullptr;
    }
    return program;
}

}  // namespace sw

void SwRegisterShaderProgram(const char* name, const SwShaderProgram* program) {
    // A null name or program is silently ignored.
    if (name && program)
        sw::Programs::Get().Add(name, program);
}
