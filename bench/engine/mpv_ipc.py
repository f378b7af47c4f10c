#!/usr/bin/env python3
"""Times mpv's exact seeks or one-frame back steps over its JSON IPC; prints the median ms
(and for seeks how many landed more than a picture after the target).

    mpv_ipc.py seek FILE MS,MS,...      seek <t> absolute+exact, until playback-restart
    mpv_ipc.py backstep FILE MS,MS,...  seek there, then frame-back-step, timed
"""
import json, os, socket, statistics, subprocess, sys, tempfile, time


def main():
    mode, path, targets = sys.argv[1], sys.argv[2], [int(t) for t in sys.argv[3].split(",")]
    sock_path = os.path.join(tempfile.mkdtemp(), "mpv.sock")
    proc = subprocess.Popen(["mpv", "--no-config", "--really-quiet", "--vo=null", "--ao=null",
                             "--pause", "--keep-open=yes", "--hr-seek=yes",
                             f"--input-ipc-server={sock_path}", path])
    try:
        for _ in range(200):
            if os.path.exists(sock_path):
                break
            time.sleep(0.05)
        s = socket.socket(socket.AF_UNIX)
        s.connect(sock_path)
        f = s.makefile("rwb")

        def wait_event(name, timeout=30):
            end = time.time() + timeout
            while time.time() < end:
                line = f.readline()
                if not line:
                    break
                msg = json.loads(line)
                if msg.get("event") == name:
                    return True
            return False

        def send(*cmd):
            f.write((json.dumps({"command": list(cmd)}) + "\n").encode())
            f.flush()

        def position():
            f.write((json.dumps({"command": ["get_property", "time-pos"], "request_id": 7}) + "\n").encode())
            f.flush()
            while True:
                msg = json.loads(f.readline())
                if msg.get("request_id") == 7:
                    return msg.get("data")

        wait_event("playback-restart")  # the file is loaded and the first frame is out
        times = []
        landed = []
        for t in targets:
            if mode == "seek":
                t0 = time.perf_counter()
                send("seek", t / 1000.0, "absolute+exact")
                wait_event("playback-restart")
                times.append((time.perf_counter() - t0) * 1000)
                landed.append(position())
            else:
                send("seek", t / 1000.0, "absolute+exact")
                wait_event("playback-restart")
                t0 = time.perf_counter()
                send("frame-back-step")
                wait_event("playback-restart")
                times.append((time.perf_counter() - t0) * 1000)
        if landed and os.environ.get("VIMBRA_BENCH_VERBOSE"):
            for t, p in zip(targets, landed):
                print(f"target {t} landed {p}", file=sys.stderr)
        # mpv shows the first picture at or after the target; more than a picture period
        # past it means the seek was not exact.
        late = sum(1 for t, p in zip(targets, landed) if p is None or p - t / 1000.0 > 0.045)
        print(f"{statistics.median(times):.2f} {late}" if landed else f"{statistics.median(times):.2f}")
    finally:
        proc.terminate()
        proc.wait()


if __name__ == "__main__":
    main()
