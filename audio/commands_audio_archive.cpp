#include "audio/audio.h"
#include "audio/audio_commands.h"
#include "vm/machine.h"

// 0x0721 / 0x0730 OpenAudioArchive: slot, result, name. Both opcodes do the same.
CommandResult OpenAudioArchive(Machine& m) {
    int32_t slot = m.NextValue();
    Operand result = m.NextOperand();
    std::string_view name = m.NextInlineString();
    if (!OpenSoundArchive(m, uint8_t(slot), name)) {
        m.StoreNumber(result, 1);
        return m.Fail(ErrorCode::File);
    }
    m.StoreNumber(result, 0);
    return kContinue;
}
