#include "app/app_state.h"

int main() { return 0; }
