#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/ReferenceMarks.h"

class CheckCurrentCode;

// Draws the vault's secret four-digit code when the level starts and marks the
// code lock solved once the lock shows it.
class RandomCodeGenerator : public Component {
public:
    // The lock's code as copied in the previous frame; empty until the first copy.
    std::string inputCode;
    // Four decimal digits, "0001" to "9999".
    std::string generatedCode;
    Ref<CheckCurrentCode> checkcurrentcode;

    void GenerateRandomCode();
    void CheckCodeMatch();
    void GetCodeFromLock();

protected:
    void on_start() override;
    void on_frame() override;

private:
    LogOnChange match_;
};
BOOST_DESCRIBE_STRUCT(RandomCodeGenerator, (Component),
                      (inputCode, generatedCode, checkcurrentcode, GenerateRandomCode, CheckCodeMatch, GetCodeFromLock))
ERRAND_FOUND_AT_START(RandomCodeGenerator, checkcurrentcode)
