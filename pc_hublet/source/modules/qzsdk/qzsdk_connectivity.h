#pragma once
// Whether the computer has a network connection at all: a lost stream is
// only played again when it has. The probe is replaceable (tests decide
// the answer); by default any interface other than loopback that is up and
// running with an address counts as a connection.
class IConnectivityProbe {
 public:
  virtual ~IConnectivityProbe() = default;
  virtual bool IsConnected() = 0;
};

IConnectivityProbe& ConnectivityProbe();
// Installs `probe` (not owned); nullptr restores the interface probe.
void SetConnectivityProbe(IConnectivityProbe* probe);
