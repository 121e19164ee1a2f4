"""End-to-end harness: runs programs in panes of a private tmux server.

A TmuxServer has its own socket in a temporary directory and no configuration file, so it shares
nothing with a user's tmux. Its panes see none of the user's own places either: HOME and
XDG_CONFIG_HOME name an empty home inside the server's directory, MP names no directory, PATH
holds only the system's directories, the locale is C.UTF-8, and a pane starts in that home unless
it is given a directory; so no settings file of the user's is read or written. Panes are started
at a fixed size; keys are sent by tmux names ("F1", "S-F3", "C-End", "M-p", "Escape", ...); the
screen is read back with capture-pane, as text or as cells with their colours. Waiting is done
by polling the screen until it shows the state looked for, never by fixed sleeps nor by a screen
that merely stopped changing for a while. Every server is killed when its `with` block ends,
and at interpreter exit in any case; a guard process kills it when the test process is gone
without either (killed outright, with its process group).

    with TmuxServer() as tmux:
        pane = tmux.new_pane([probe], width=80, height=25)
        pane.wait_for_text("ready")
        pane.send_keys("F1")
        screen = pane.wait_for_text("key 315")
"""

import atexit
import fcntl
import os
import re
import shlex
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time

DEFAULT_TIMEOUT = 60.0  # seconds any wait may take before the test fails (generous: under load
                        # a wait that passes in milliseconds on an idle machine can take seconds)
LONG_TIMEOUT = 180.0  # for a wait on a scan through a large file
POLL_INTERVAL = 0.005  # seconds between two looks at the screen
_HOLD_SECONDS = 2**31 - 1  # how long a pane's shell holds its terminal after the command

_TMUX = shutil.which("tmux") or "tmux"  # found along the caller's PATH, which the panes do not get
_live_servers = []

# The guard of a server, run by /bin/sh in a session of its own: it waits until its standard
# input, a pipe that only the test process writes to, ends (the process closed it or is gone),
# then kills the server with everything running in it and removes the server's directory.
_GUARD = 'while read -r _; do :; done; "$0" -S "$1" -f /dev/null kill-server 2>/dev/null; rm -rf "$2"'


def _kill_live_servers():
    for server in list(_live_servers):
        server.kill()


atexit.register(_kill_live_servers)


def _exit_on_sigterm(signum, frame):
    raise SystemExit(128 + signum)


# A test run stopped by SIGTERM (a ctest timeout) still runs the atexit cleanup.
if signal.getsignal(signal.SIGTERM) == signal.SIG_DFL:
    signal.signal(signal.SIGTERM, _exit_on_sigterm)


class HarnessError(AssertionError):
    """A wait timed out or tmux refused a command; carries the last screen seen."""


def wait_for(condition, what, timeout=DEFAULT_TIMEOUT):
    """Polls condition() (anything but the screen: a process, a file) until it is true; returns
    its value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise HarnessError("timed out waiting for %s" % what)
        time.sleep(POLL_INTERVAL)


# The system's directories of commands: what the panes' shells and programs may run.
SYSTEM_PATH = "/usr/local/bin:/usr/bin:/bin"


def scratch_environment(home):
    """The environment of a private server and of everything started in it: this process's,
    without what could lead a program to the user's files or settings (home, configuration
    directory, MP, the user's own commands, the user's locale, an outer tmux)."""
    env = {name: value for name, value in os.environ.items()
           if not name.startswith("LC_") and name not in (
               "LANGUAGE", "TMUX", "TMUX_PANE", "COMSPEC", "TERMINFO", "TERMINFO_DIRS")}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), MP="/nonexistent",
               PATH=SYSTEM_PATH, LANG="C.UTF-8")
    return env


def pick_default_terminal(env=None):
    """The TERM tmux sets inside panes: tmux-256color where the system knows it, else screen."""
    known = subprocess.run(["infocmp", "tmux-256color"], capture_output=True,
                           env=env).returncode == 0
    return "tmux-256color" if known else "screen"


class Cell:
    """One character cell as tmux holds it."""

    __slots__ = ("char", "fg", "bg", "bold", "blink", "reverse")

    def __init__(self, char=" ", fg=None, bg=None, bold=False, blink=False, reverse=False):
        self.char, self.fg, self.bg = char, fg, bg
        self.bold, self.blink, self.reverse = bold, blink, reverse

    def __repr__(self):
        return "Cell(%r, fg=%r, bg=%r%s%s)" % (
            self.char, self.fg, self.bg, ", blink" if self.blink else "",
            ", reverse" if self.reverse else "")


_EXIT_LINE = re.compile(r"E2E-EXIT (\d+)$")  # after what a program left on its line
_SGR = re.compile(r"\x1b\[([0-9;:]*)m")
_OTHER_ESCAPE = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b[()][0-9A-Za-z]|\x1b[=>]")


def _apply_sgr(state, params):
    """Updates state (a dict of Cell fields) by one SGR parameter list. Colours are numbers
    0..255 (0..7 normal, 8..15 bright), None for the terminal's default."""
    codes = [int(p) if p else 0 for p in re.split("[;:]", params)] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(fg=None, bg=None, bold=False, blink=False, reverse=False)
        elif c == 1:
            state["bold"] = True
        elif c == 22:
            state["bold"] = False
        elif c in (5, 6):
            state["blink"] = True
        elif c == 25:
            state["blink"] = False
        elif c == 7:
            state["reverse"] = True
        elif c == 27:
            state["reverse"] = False
        elif 30 <= c <= 37:
            state["fg"] = c - 30
        elif 90 <= c <= 97:
            state["fg"] = c - 90 + 8
        elif c == 39:
            state["fg"] = None
        elif 40 <= c <= 47:
            state["bg"] = c - 40
        elif 100 <= c <= 107:
            state["bg"] = c - 100 + 8
        elif c == 49:
            state["bg"] = None
        elif c in (38, 48) and i + 1 < len(codes):
            key = "fg" if c == 38 else "bg"
            if codes[i + 1] == 5 and i + 2 < len(codes):
                state[key] = codes[i + 2]
                i += 2
            elif codes[i + 1] == 2 and i + 4 < len(codes):
                state[key] = tuple(codes[i + 2:i + 5])
                i += 4
        i += 1


def parse_capture_with_attributes(text, width):
    """Turns `capture-pane -e -p -N` output into rows of Cells (each `width` long). The
    attributes carry from one line to the next, as tmux writes them."""
    state = dict(fg=None, bg=None, bold=False, blink=False, reverse=False)
    rows = []
    for line in text.split("\n"):
        cells = []
        pos = 0
        while pos < len(line):
            m = _SGR.match(line, pos)
            if m:
                _apply_sgr(state, m.group(1))
                pos = m.end()
                continue
            m = _OTHER_ESCAPE.match(line, pos)
            if m:
                pos = m.end()
                continue
            cells.append(Cell(line[pos], **state))
            pos += 1
        cells += [Cell(" ", **state) for _ in range(width - len(cells))]
        rows.append(cells[:width])
    return rows


class Pane:
    """One pane of the server, running one command."""

    def __init__(self, server, target, width, height, reports_status):
        self.server, self.target = server, target
        self.width, self.height = width, height
        self.reports_status = reports_status

    # Input.
    def send_keys(self, *names):
        """Sends keys by their tmux names, in one go."""
        self.server.tmux("send-keys", "-t", self.target, *names)

    def send_text(self, text):
        """Sends text literally (UTF-8 as it is)."""
        self.server.tmux("send-keys", "-t", self.target, "-l", "--", text)

    def send_bytes(self, data):
        """Sends bytes as they are, as a terminal sends what it reports (a mouse report)."""
        self.server.tmux("send-keys", "-t", self.target, "-H", *("%02x" % b for b in data))

    def run(self, command_line):
        """Types a command line into a shell running in the pane and presses Enter."""
        self.send_text(command_line)
        self.send_keys("Enter")

    # Output.
    def capture(self, history=False, joined=False):
        """The screen as a list of `height` text lines (trailing blanks removed); with history,
        the lines scrolled off the top come first; joined, a line the terminal wrapped is one."""
        extra = (["-S", "-"] if history else []) + (["-J"] if joined else [])
        out = self.server.tmux("capture-pane", "-p", *extra, "-t", self.target)
        lines = out.split("\n")
        if not history:
            lines = lines[: self.height] + [""] * (self.height - len(lines))
        return [line.rstrip() for line in lines]

    def capture_cells(self):
        """The screen as rows of Cells with their colours and attributes."""
        out = self.server.tmux("capture-pane", "-p", "-e", "-N", "-t", self.target)
        return parse_capture_with_attributes(out, self.width)[: self.height]

    def resize(self, width, height):
        """Resizes the pane and waits until its terminal has the new size: tmux may tell the
        terminal a little after it has resized its own window, and only then does the program in
        it learn of the change (SIGWINCH, or reading the size when it takes the terminal back)."""
        self.server.tmux("resize-window", "-t", self.target, "-x", str(width), "-y", str(height))
        self.width, self.height = width, height
        wait_for(lambda: self.terminal_size() == (width, height),
                 "the terminal at %d x %d" % (width, height))

    def terminal_size(self):
        """(columns, rows) of the pane's terminal as the kernel has them."""
        fd = os.open(self.info("#{pane_tty}"), os.O_RDONLY | os.O_NOCTTY)
        try:
            size = fcntl.ioctl(fd, termios.TIOCGWINSZ, bytes(8))
        finally:
            os.close(fd)
        rows, cols = struct.unpack("HHHH", size)[:2]
        return cols, rows

    def info(self, fmt):
        """A tmux format evaluated for this pane, e.g. "#{alternate_on}", "#{cursor_x}"."""
        return self.server.tmux("display-message", "-p", "-t", self.target, fmt).strip()

    def pid(self):
        """The process tmux started for the pane."""
        return int(self.info("#{pane_pid}"))

    def dead_status(self):
        """The exit status once the pane's command has ended, else None. A pane that reports
        its status (see TmuxServer.new_pane) has ended once its "E2E-EXIT" line is on the
        screen; everything the command wrote before is on it then too."""
        if self.reports_status:
            for line in reversed(self.capture(history=True)):
                m = _EXIT_LINE.match(line)
                if m:
                    return int(m.group(1))
            return None
        if self.info("#{pane_dead}") != "1":
            return None
        status = self.info("#{pane_dead_status}")
        return int(status) if status else None

    def foreground_children(self):
        """Pids of the processes whose parent is the pane's process (the programs a shell runs)."""
        parent = self.pid()
        children = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == parent:
                children.append(int(entry))
        return children

    # Waiting.
    def wait_until(self, predicate, timeout=DEFAULT_TIMEOUT, what="the expected screen"):
        """Polls the screen until predicate(lines) is true; returns the lines."""
        deadline = time.monotonic() + timeout
        while True:
            lines = self.capture()
            if predicate(lines):
                return lines
            if time.monotonic() > deadline:
                raise HarnessError("timed out waiting for %s; screen:\n%s" % (what, "\n".join(lines)))
            time.sleep(POLL_INTERVAL)

    def wait_for_text(self, text, timeout=DEFAULT_TIMEOUT):
        """Waits until `text` (a string or a compiled regular expression) is on the screen."""
        if isinstance(text, str):
            return self.wait_until(lambda lines: any(text in line for line in lines), timeout, repr(text))
        return self.wait_until(lambda lines: any(text.search(line) for line in lines), timeout,
                               text.pattern)

    def wait_dead(self, timeout=DEFAULT_TIMEOUT):
        """Waits until the pane's command has ended; returns its exit status."""
        deadline = time.monotonic() + timeout
        while True:
            status = self.dead_status()
            if status is not None:
                return status
            if time.monotonic() > deadline:
                raise HarnessError("the command did not end; screen:\n%s" % "\n".join(self.capture()))
            time.sleep(POLL_INTERVAL)


class TmuxServer:
    """A private tmux server; use it in a `with` block."""

    def __init__(self, default_terminal=None):
        self.dir = tempfile.mkdtemp(prefix="mp-e2e-")
        self.socket = os.path.join(self.dir, "tmux.sock")
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home)
        self.env = scratch_environment(self.home)
        self.default_terminal = default_terminal or pick_default_terminal(self.env)
        self.sessions = 0
        self._guard = subprocess.Popen(["/bin/sh", "-c", _GUARD, _TMUX, self.socket, self.dir],
                                       stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, env=self.env,
                                       start_new_session=True)
        _live_servers.append(self)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        return False

    def tmux(self, *args):
        """Runs one tmux command (or several joined by ";") on this server; returns its output."""
        result = subprocess.run([_TMUX, "-S", self.socket, "-f", "/dev/null", *args],
                                capture_output=True, text=True, timeout=DEFAULT_TIMEOUT,
                                env=self.env)
        if result.returncode != 0:
            raise HarnessError("tmux %s failed: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def new_pane(self, command, width=80, height=25, env=None, cwd=None, report_status=True):
        """Starts `command` (a list of arguments, or a shell command line) in a new session of
        width x height, from /bin/sh, which writes "E2E-EXIT <status>" when it ends (unless
        report_status is False: then the command is the pane's process itself), in `cwd` (the
        server's scratch home when None), with `env` added to the server's environment. The pane
        stays after that so that its last screen and exit status can be read.

        tmux 3.3 closes a pane as soon as it learns that the pane's process has ended, and
        throws away what the process wrote last if it has not read it from the terminal yet
        (the last lines, or all of them, under load); it can also close the pane before it
        learns the status and then never learn it. So the shell reports the status itself and
        then waits, holding the terminal, until the server is killed: once the "E2E-EXIT" line
        is on the screen, all the output before it is there too."""
        self.sessions += 1
        session = "s%d" % self.sessions
        if not isinstance(command, str):
            command = " ".join(shlex.quote(part) for part in command)
        if report_status:
            # The line is cleared after the status: a program may leave older text there.
            command = "%s; printf 'E2E-EXIT %%d\\033[K\\n' $?; exec sleep %d" % (
                command, _HOLD_SECONDS)
        else:
            command = "exec " + command
        args = ["set-option", "-g", "default-terminal", self.default_terminal, ";",
                "set-option", "-g", "default-shell", "/bin/sh", ";",
                "set-option", "-g", "remain-on-exit", "on", ";",
                "set-option", "-g", "exit-empty", "off", ";",
                "new-session", "-d", "-P", "-F", "#{pane_id}", "-s", session,
                "-x", str(width), "-y", str(height)]
        for name, value in (env or {}).items():
            args += ["-e", "%s=%s" % (name, value)]
        args += ["-c", cwd or self.home]
        target = self.tmux(*args, command).strip().splitlines()[-1]
        return Pane(self, target, width, height, report_status)

    def kill(self):
        """Kills the server and everything running in it; safe to call twice."""
        if self in _live_servers:
            _live_servers.remove(self)
            self._guard.stdin.close()  # the guard does it
            self._guard.wait(timeout=DEFAULT_TIMEOUT)


# Ways a program can end, for the terminal-restoration tests. Each is called as end(shell, pid)
# with the ShellPane the program runs in and the program's pid.
def end_by_signal(signum):
    """Sends a signal to the program (SIGTERM, SIGHUP, SIGSEGV, ...)."""
    def end(shell, pid):
        os.kill(pid, signum)
    return end


def end_by_keys(*names):
    """Types keys to the program (its own quit keys, or C-c)."""
    def end(shell, pid):
        shell.pane.send_keys(*names)
    return end


def end_after_stop_and_continue(ready_text, end_normally, seen):
    """Ctrl-Z, then fg, then the normal end. Records in `seen` the terminal settings and screen
    state while the program was stopped ("stopped") and after it continued ("continued")."""
    def end(shell, pid):
        shell.pane.send_keys("C-z")
        shell.wait_for_prompt()
        seen["stopped"] = (shell.terminal_settings(), shell.screen_state())
        shell.run("fg")
        shell.pane.wait_for_text(ready_text)
        seen["continued"] = shell.screen_state()
        end_normally(shell, pid)
    return end


class ShellPane:
    """A pane running an interactive POSIX shell (dash: it neither edits lines nor puts back
    terminal settings itself, so what a program leaves behind stays visible), for running a
    program and checking the terminal before and after it."""

    PROMPT = "e2e$ "

    def __init__(self, server, width=80, height=25, env=None):
        self.dir = tempfile.mkdtemp(prefix="mp-e2e-shell-", dir=server.dir)
        shell = shutil.which("dash") or "/bin/sh"
        # The prompt comes from the environment, so that the shell's first one is ours too.
        full_env = {"ENV": "/dev/null", "HOME": self.dir, "PS1": self.PROMPT}
        full_env.update(env or {})
        self.pane = server.new_pane([shell, "-i"], width, height, env=full_env, cwd=self.dir,
                                    report_status=False)
        self.steps = 0
        self.command("ulimit -c 0")

    def run(self, line):
        """Types a command line once the shell shows its prompt. Typed earlier, the line would
        be echoed by the terminal before the prompt, and what the command writes would follow
        the prompt on its line."""
        self.wait_for_prompt()
        self.pane.run(line)

    def command(self, line, timeout=DEFAULT_TIMEOUT):
        """Runs a command line in the shell and waits until it has finished."""
        self.steps += 1
        # The marker is built by printf, so the echoed command line does not contain it.
        self.run("%s; printf 'D%%sN\\n' %d" % (line, self.steps))
        self.pane.wait_for_text(re.compile(r"^D%dN$" % self.steps), timeout)

    def terminal_settings(self):
        """The terminal's settings as `stty -g` shows them from the shell."""
        name = "stty-%d" % (self.steps + 1)
        self.command("stty -g > %s" % name)
        with open(os.path.join(self.dir, name)) as f:
            return f.read().strip()

    def last_status(self):
        """The exit status of the last command, as the shell saw it."""
        name = "status-%d" % (self.steps + 1)
        self.command("echo $? > %s" % name)
        with open(os.path.join(self.dir, name)) as f:
            return int(f.read().strip())

    def screen_state(self):
        """What the terminal shows beyond the settings: alternate screen, cursor, autowrap, and
        whether it reports the mouse (any mode, and the SGR form)."""
        return {flag: self.pane.info("#{%s}" % flag)
                for flag in ("alternate_on", "cursor_flag", "wrap_flag", "keypad_cursor_flag",
                             "mouse_any_flag", "mouse_sgr_flag")}

    def start(self, command_line, ready_text, timeout=DEFAULT_TIMEOUT):
        """Starts a program from the shell and waits until `ready_text` is on its screen; returns
        the program's pid."""
        self.run(command_line)
        self.pane.wait_for_text(ready_text, timeout)
        return wait_for(self.pane.foreground_children, "a program started by the shell",
                        timeout)[0]

    def wait_for_prompt(self, timeout=DEFAULT_TIMEOUT):
        """Waits until the shell shows its prompt at the end of the last non-empty line (the program
        ended; a shell that ended by a broken pipe leaves its own prompt before it)."""
        def at_prompt(lines):
            filled = [line for line in lines if line.strip()]
            return bool(filled) and filled[-1].rstrip().endswith(self.PROMPT.rstrip())
        return self.pane.wait_until(at_prompt, timeout, "the shell prompt")


# What the terminal shows once a program has given it back.
PRIMARY_SCREEN = {"alternate_on": "0", "cursor_flag": "1", "wrap_flag": "1",
                  "keypad_cursor_flag": "0", "mouse_any_flag": "0", "mouse_sgr_flag": "0"}


class WaysOutCases:
    """The ways out every full-screen program here must survive. A unittest class mixes this in
    and gives `normal_end` (the keys of its normal end) and `check(end, status)`."""

    normal_end = ()

    def test_normal_end(self):
        self.check(end_by_keys(*self.normal_end), 0)

    def test_ctrl_c_ends_like_ctrl_break(self):
        self.check(end_by_keys("C-c"), 128 + signal.SIGINT)

    def test_sigterm(self):
        self.check(end_by_signal(signal.SIGTERM), 128 + signal.SIGTERM)

    def test_sighup(self):
        self.check(end_by_signal(signal.SIGHUP), 128 + signal.SIGHUP)

    def test_crash_signal(self):
        self.check(end_by_signal(signal.SIGSEGV), 128 + signal.SIGSEGV)


def check_way_out(server, command_line, ready_text, end, env=None):
    """Runs a program from a shell, ends it by `end` (end_by_signal, end_by_keys,
    end_after_stop_and_continue) and returns how the terminal looks afterwards beside how it
    looked before: {"before", "after": stty -g, "status": exit status, "screen_before",
    "screen": screen_state(), "shell": the ShellPane}."""
    shell = ShellPane(server, env=env)
    before = shell.terminal_settings()
    screen_before = shell.screen_state()
    pid = shell.start(command_line, ready_text)
    end(shell, pid)
    shell.wait_for_prompt()
    status = shell.last_status()
    return {"before": before, "after": shell.terminal_settings(), "status": status,
            "screen_before": screen_before, "screen": shell.screen_state(), "shell": shell}
