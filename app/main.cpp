#include "app/Run.h"

int main() { return RunProgram(); }
