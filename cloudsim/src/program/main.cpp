// cloudsim: the service simulator as a program. It starts every listener,
// writes the ready and client settings files, prints how to reach it and the
// demo credentials, and runs until Ctrl-C, SIGTERM or a control /shutdown.
#include "cloudsim/simulator.h"
#include "program/control_server.h"
#include "program/program_settings.h"
#include "server/run_files.h"

#include <csignal>
#include <cstdio>
#include <ctime>

namespace {

void PrintAccess(const cloudsim::Simulator& sim, const std::string& control,
                 const std::string& readyFile) {
  std::printf("cloudsim is running on 127.0.0.1 (%s)\n", sim.options().tls ? "HTTPS" : "plain http");
  std::printf("  domain service  %s\n", sim.DomainServiceUrl().c_str());
  for (const int index : cloudsim::ServiceIndexes()) {
    std::printf("  %-15s %s\n", std::string(cloudsim::ServiceShortName(index)).c_str(),
                sim.BaseUrl(index).c_str());
  }
  std::printf("  control         %s\n", control.c_str());
  if (sim.options().tls) std::printf("  CA file         %s\n", sim.CaFile().c_str());
  std::printf("  client settings %s  (point VEXOR_SERVICE_INI at it)\n",
              sim.ClientSettingsFile().c_str());
  std::printf("  ready file      %s\n", readyFile.c_str());
  std::printf("Accounts of the seeded world:\n");
  for (const cloudsim::Account& account : sim.WorldCopy().accounts) {
    std::printf("  %-28s password %s\n", account.account.c_str(), account.password.c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  cloudsim::ProgramSettings settings;
  std::string error;
  if (!cloudsim::ParseProgramArguments(std::vector<std::string>(argv + 1, argv + argc), &settings,
                                       &error)) {
    std::fprintf(stderr, "cloudsim: %s\n%s", error.c_str(), cloudsim::kProgramUsage);
    return 2;
  }
  if (settings.showHelp) {
    std::fputs(cloudsim::kProgramUsage, stdout);
    return 0;
  }
  // Block the stop signals before any thread starts, so only the wait below
  // receives them.
  // A shell starts background jobs with these ignored; take them back.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  cloudsim::Simulator sim(settings.options);
  if (!sim.Start(&error)) {
    std::fprintf(stderr, "cloudsim: %s\n", error.c_str());
    return 1;
  }
  cloudsim::ControlServer control(sim);
  if (!control.Open(&error)) {
    std::fprintf(stderr, "cloudsim: %s\n", error.c_str());
    return 1;
  }
  const std::string readyFile =
      settings.readyFile.empty() ? sim.RunFolder() + "/ready.json" : settings.readyFile;
  if (!cloudsim::WriteReadyFile(sim, readyFile, control.Url(), &error)) {
    std::fprintf(stderr, "cloudsim: %s\n", error.c_str());
    return 1;
  }
  PrintAccess(sim, control.Url(), readyFile);

  const timespec tick{0, 200'000'000};
  while (!control.WaitForShutdown(0)) {
    if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) break;
  }
  std::printf("cloudsim: stopping\n");
  control.Close();
  sim.Stop();
  std::remove(readyFile.c_str());
  return 0;
}
