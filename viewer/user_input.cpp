#include "viewer/user_input.h"

namespace viewer {

UserInput ReadUserInput()
{
    UserInput input;
    for (;;) {
        if (ReadMouseEvent(input.Mouse)) {
            input.FromMouse = true;
            return input;
        }
        if (KeyPressed()) {
            input.Key = ReadKeyStroke(KeyPrefixes::ZeroOr224);
            return input;
        }
        Delay(1);
    }
}

}  // namespace viewer
