#include "pc/printer.h"

#include <cstdlib>
#include <memory>

#include "pc/environment.h"
#include "pc/printer_job.h"

namespace pc {
namespace {

enum class Kind { None, Path, Command };

struct Port {
  bool mapped = false;
  Kind kind = Kind::None;
  std::string target;  // the path, or the command line
  std::string desc;
  bool in_job = false;
  std::unique_ptr<PrinterJob> job;  // the open destination
  bool command_gone = false;        // the job's command has exited: the job stays failed
  uint8_t status = kPrnReady;
  std::string error;
  bool command_failed = false;  // the job's command exited with an error
};

Port g_ports[kPrinterPorts];
int g_timeout_ms = 5000;

std::string lpt_name(int port) { return "LPT" + std::to_string(port + 1); }

void parse_mapping(Port& p, int port, const char* value) {
  p.mapped = true;
  std::string v = value ? value : "";
  if (v.empty()) v = port == 0 ? "LPT1.TXT" : "none";
  p.desc = v;
  std::string lower;
  for (char c : v) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "none") {
    p.kind = Kind::None;
    p.desc = "none";
  } else if (v[0] == '|') {
    p.kind = Kind::Command;
    size_t start = v.find_first_not_of(" \t", 1);
    p.target = start == std::string::npos ? "" : v.substr(start);
  } else {
    p.kind = Kind::Path;
    p.target = v;
  }
}

Port* port_of(int port) {
  if (port < 0 || port >= kPrinterPorts) return nullptr;
  Port& p = g_ports[port];
  if (!p.mapped) {
    std::string var = "PC_" + lpt_name(port);
    parse_mapping(p, port, env(var.c_str()));
  }
  return p.kind == Kind::None ? nullptr : &p;
}

uint8_t fail(Port& p, uint8_t status, const std::string& why) {
  p.status = status;
  p.error = p.desc + ": " + why;
  return status;
}

// Records a collected command's failure as the port's error: what the
// command said about it, else its exit status.
void note_end(Port& p, const CommandEnd& end) {
  if (!end.ended || end.problem.empty()) return;
  p.command_failed = true;
  p.error = p.desc + ": " + end.problem;
}

// True when the job's command has already exited (collected here).
bool command_exited(Port& p) {
  const CommandEnd end = p.job->poll_exit();
  note_end(p, end);
  return end.ended;
}

// The job's command has exited: the job fails, with the reason note_end
// found for it when there is one.
uint8_t fail_exited(Port& p) {
  p.status = kPrnIoError;
  if (p.error.empty()) p.error = p.desc + ": the command has exited";
  return p.status;
}

bool open_destination(Port& p) {
  std::string why;
  if (p.kind == Kind::Command) {
    if (p.target.empty())
      why = "no command given after \"|\"";
    else
      p.job = start_printer_command(p.target, &why);
  } else {
    p.job = open_printer_path(p.target, &why);
  }
  if (!p.job) fail(p, kPrnIoError, why);
  return p.job != nullptr;
}

uint8_t write_byte(Port& p, uint8_t ch) {
  std::string why;
  switch (p.job->put(ch, g_timeout_ms, &why)) {
    case PrinterJob::Put::Ok: p.status = kPrnReady; return p.status;
    case PrinterJob::Put::Timeout:
      return fail(p, kPrnTimeout, "the printer took no byte within the time-out");
    case PrinterJob::Put::Closed:
      if (p.kind == Kind::Command) {
        p.command_gone = true;
        // The command closed its input: it is ending. Its exit (and what it
        // said) makes the message, so give it a moment to finish.
        if (!command_exited(p)) note_end(p, p.job->wait_exit(1000));
        return fail_exited(p);
      }
      return fail(p, kPrnIoError, why);
    case PrinterJob::Put::Failed: break;
  }
  return fail(p, kPrnIoError, why);
}

void close_job(Port& p) {
  if (p.job) note_end(p, p.job->finish(g_timeout_ms));
  p.job.reset();
  p.in_job = false;
  p.command_gone = false;
  p.status = kPrnReady;
}

}  // namespace

uint8_t printer_status(int port) {
  Port* p = port_of(port);
  if (!p) return kPrnNoPort;
  if (p->in_job && p->kind == Kind::Command && !p->command_gone && p->job && command_exited(*p)) {
    p->command_gone = true;
    return fail_exited(*p);
  }
  return p->status;
}

uint8_t printer_write(int port, uint8_t ch) {
  Port* p = port_of(port);
  if (!p) return kPrnNoPort;
  if (!p->in_job) {
    reap_printer_commands();
    p->in_job = true;
    p->error.clear();
    p->command_failed = false;
    p->status = kPrnReady;
  }
  if (p->command_gone) return fail_exited(*p);
  if (!p->job && !open_destination(*p)) return p->status;
  return write_byte(*p, ch);
}

void printer_end_job(int port) {
  if (port < 0 || port >= kPrinterPorts) return;
  Port& p = g_ports[port];
  if (p.in_job) close_job(p);
}

std::string printer_destination(int port) {
  if (port < 0 || port >= kPrinterPorts) return "none";
  port_of(port);
  return g_ports[port].desc;
}

bool printer_command_failed(int port) {
  return port >= 0 && port < kPrinterPorts && g_ports[port].command_failed;
}

std::string printer_error(int port) {
  if (port < 0 || port >= kPrinterPorts) return "";
  return g_ports[port].error;
}

void set_printer_mapping(int port, const std::string& value) {
  if (port < 0 || port >= kPrinterPorts) return;
  printer_end_job(port);
  g_ports[port] = Port{};
  parse_mapping(g_ports[port], port, value.c_str());
}

void reset_printers() {
  for (int i = 0; i < kPrinterPorts; ++i) {
    printer_end_job(i);
    g_ports[i] = Port{};
  }
  reap_printer_commands();
  g_timeout_ms = 5000;
}

void set_printer_timeout_ms(int ms) { g_timeout_ms = ms > 0 ? ms : 1; }

}  // namespace pc
