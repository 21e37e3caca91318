// Writes the working folder and then every argument, each followed by a NUL
// byte, to standard output. An argument "--sair=N" makes it exit with N and
// "--dormir" keeps it alive until it is signalled.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  char pasta[4096];
  if (!getcwd(pasta, sizeof pasta)) pasta[0] = '\0';
  fwrite(pasta, 1, strlen(pasta) + 1, stdout);
  int codigo = 0;
  bool dormir = false;
  for (int i = 1; i < argc; ++i) {
    fwrite(argv[i], 1, strlen(argv[i]) + 1, stdout);
    if (strncmp(argv[i], "--sair=", 7) == 0) codigo = atoi(argv[i] + 7);
    if (strcmp(argv[i], "--dormir") == 0) dormir = true;
  }
  fflush(stdout);
  while (dormir) pause();
  return codigo;
}
