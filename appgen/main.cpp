// ZLTAPP, the Zolta application generator.
#include "appgen/program_flow.h"
#include "platform/pc/pc.h"

int main()
{
    StartPlatform();
    RunGenerator();
}
