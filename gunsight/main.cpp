#include "platform/app/Host.h"

int main(int argc, char** argv) {
    gs::GameSetup game;
    return gs::runHost(argc, argv, game);
}
