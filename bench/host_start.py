#!/usr/bin/env python3
"""Process start -> frontend_ready, and peak memory of the whole process tree, for the till
against a bare WebKitGTK window loading one static page, alternating runs under one Xvfb."""
import os, statistics, subprocess, sys, tempfile, time

build, probe = sys.argv[1], sys.argv[2]
runs = int(os.environ.get('RUNS', '5'))


def tree_rss_kib(root):
    children = {}
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            with open(f'/proc/{pid}/stat') as f:
                fields = f.read().rsplit(')', 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(pid))
        except OSError:
            pass
    total, todo = 0, [root]
    while todo:
        pid = todo.pop()
        todo.extend(children.get(pid, []))
        try:
            with open(f'/proc/{pid}/status') as f:
                for line in f:
                    if line.startswith('VmRSS:'):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def measure(argv, env):
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    os.set_blocking(proc.stdout.fileno(), False)
    ready, peak, buffer = None, 0, b''
    while proc.poll() is None and time.monotonic() - start < 60:
        peak = max(peak, tree_rss_kib(proc.pid))
        try:
            buffer += os.read(proc.stdout.fileno(), 65536)
        except BlockingIOError:
            pass
        if ready is None and b'READY' in buffer:
            ready = time.monotonic() - start
        time.sleep(0.005)
    proc.wait(timeout=30)
    if ready is None:
        sys.exit(f'no READY from {argv[0]}')
    return ready, peak


xvfb = subprocess.Popen(['Xvfb', '-displayfd', '1', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
display = ':' + xvfb.stdout.readline().strip()
try:
    # A web process may still write its shader cache while the folder goes: never fail on that.
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as home:
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=home + '/config',
                   XDG_CACHE_HOME=home + '/cache', NO_AT_BRIDGE='1')
        till, floor = [], []
        for _ in range(runs):
            till.append(measure(['dbus-run-session', '--', f'{build}/bench/tarvo_bench_app', probe], env))
            floor.append(measure(['dbus-run-session', '--', f'{build}/bench/bare_webview'], env))
finally:
    xvfb.terminate()

t_ready = statistics.median(r for r, _ in till)
f_ready = statistics.median(r for r, _ in floor)
t_peak = statistics.median(p for _, p in till)
f_peak = statistics.median(p for _, p in floor)
print(f'start -> frontend_ready: till {t_ready * 1000:.0f} ms, bare web view {f_ready * 1000:.0f} ms, '
      f'ratio {t_ready / f_ready:.2f}')
print(f'peak RSS of the process tree: till {t_peak / 1024:.0f} MiB, bare web view {f_peak / 1024:.0f} MiB, '
      f'ratio {t_peak / f_peak:.2f}')
