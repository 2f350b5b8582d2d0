#!/usr/bin/env python3
"""End-to-end tests of the kob command's changes to the definition file:
--add and the starter under concurrency, on files that are not the
caller's, and cut short; and the command line it refuses.

    kob_command.py BUILD_DIR CASE   run one case
    kob_command.py --list           name every case, one a line (CMake asks)
"""

import fcntl
import json
import os
import resource
import signal
import stat
import subprocess
import sys
import tempfile
import time

TIMEOUT = 30  # seconds: a run that takes longer hangs
LOCK_WAIT = 10  # seconds kob waits for another kob's lock
OTHER_UID = 1234  # a user who is not the caller (root changes its files)
NOBODY = 65534


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def kob_env(tmp):
    env = {k: v for k, v in os.environ.items() if k not in ("XDG_CONFIG_HOME", "LANGUAGE", "LC_MESSAGES")}
    env.update(HOME=tmp, LC_ALL="C.UTF-8", VISUAL="", EDITOR="true")
    return env


def kob(build, tmp, args, **kwargs):
    return subprocess.run([os.path.join(build, "kob-command")] + args, cwd=tmp, env=kob_env(tmp),
                          capture_output=True, timeout=TIMEOUT, **kwargs)


STOP_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


def start_kob(build, tmp, args):
    """kob started with the stop signals' own actions, whatever this test
    was started with (nohup ignores SIGHUP)."""
    return subprocess.Popen([os.path.join(build, "kob-command")] + args, cwd=tmp, env=kob_env(tmp),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            preexec_fn=lambda: [signal.signal(s, signal.SIG_DFL) for s in STOP_SIGNALS])


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data, mode=0o644):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


def sanitized_build(build):
    return "KOB_SANITIZE:BOOL=ON" in open(os.path.join(build, "CMakeCache.txt")).read()


def concurrent_adds(build):
    """Twenty adds at once keep twenty lines, and leave nothing beside the
    file. The file is long enough (2 MB) that each add takes a while."""
    count = 20
    filler = b"".join(b"; line %d of a long remark\n" % i for i in range(80000))
    with tempfile.TemporaryDirectory(prefix="kob_cmd_") as tmp:
        write(os.path.join(tmp, "f.def"), b"; twenty\n" + filler)
        runs = [start_kob(build, tmp, ["--def", "f.def", "--add", "f%02d.txt" % i]) for i in range(count)]
        results = [(run.wait(timeout=TIMEOUT), run.stderr.read()) for run in runs]
        got = read(os.path.join(tmp, "f.def")).decode().splitlines()
        added = sorted(line for line in got if line.endswith(".txt"))
        want = sorted("C:%s\\f%02d.txt" % (os.path.realpath(tmp).replace("/", "\\"), i) for i in range(count))
        if any(rc != 0 for rc, _ in results) or added != want or got[0] != "; twenty":
            fail("exits and errors %r, %d of %d lines kept" % (results, len(added), count))
        if os.listdir(tmp) != ["f.def"]:
            fail("left beside the file: %r" % os.listdir(tmp))


def lock_wait_gives_up(build):
    """An add and a starter that wait 10 s for the lock give up with a message
    and 125, and change nothing."""
    with tempfile.TemporaryDirectory(prefix="kob_cmd_") as tmp:
        write(os.path.join(tmp, "f.def"), b"; held\n")
        for lock in ("f.def.lock", "new.def.lock"):
            fcntl.flock(os.open(os.path.join(tmp, lock), os.O_RDWR | os.O_CREAT, 0o600), fcntl.LOCK_EX)
        start = time.monotonic()
        runs = [start_kob(build, tmp, ["--def", "f.def", "--add", "a.txt"]),
                start_kob(build, tmp, ["--def", "new.def", "--edit"])]
        results = [(run.wait(timeout=TIMEOUT), run.stderr.read().decode()) for run in runs]
        took = time.monotonic() - start
        for (rc, err), lock in zip(results, ("f.def.lock", "new.def.lock")):
            told = "another kob has held the lock %s for 10 s" % os.path.join(os.path.realpath(tmp), lock)
            if rc != 125 or told not in err:
                fail("exit %d, stderr %r" % (rc, err))
        if not LOCK_WAIT <= took < LOCK_WAIT + 5:
            fail("gave up after %.1f s" % took)
        if read(os.path.join(tmp, "f.def")) != b"; held\n" or os.path.exists(os.path.join(tmp, "new.def")):
            fail("changed while the lock was held: %r" % sorted(os.listdir(tmp)))


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


def rewrite_keeps_the_file(build):
    """A rewrite keeps the file's owner, group and mode; a new file takes the
    umask; a file that is read-only (by its mode, or to the caller), has other
    names or is a link to nothing is refused with 125 and left as it was."""
    root = os.geteuid() == 0
    with tempfile.TemporaryDirectory(prefix="kob_cmd_") as tmp:
        os.chmod(tmp, 0o777)
        tmp = os.path.realpath(tmp)
        old = b"; kept\n"
        line = ("C:%s\\a.txt\n" % tmp.replace("/", "\\")).encode()

        def file(name, mode=0o644, owner=None):
            write(os.path.join(tmp, name), old, mode)
            if owner is not None:
                os.chown(os.path.join(tmp, name), owner, owner)

        file("other.def", 0o640, OTHER_UID if root else None)
        file("ro.def", 0o444)
        file("theirs.def", 0o644)
        file("linked.def")
        os.link(os.path.join(tmp, "linked.def"), os.path.join(tmp, "other-name.def"))
        os.symlink("gone.def", os.path.join(tmp, "dangling.def"))
        file("real.def")
        os.symlink("real.def", os.path.join(tmp, "link.def"))

        def umask(mask):
            return lambda: os.umask(mask)

        mine = (os.geteuid(), os.getegid())
        # name, how kob runs, exit code, what stderr holds, the file's mode
        # owner and group after (None: refused, left as it was)
        cases = [
            ("other.def", None, 0, "", (0o640,) + ((OTHER_UID, OTHER_UID) if root else mine)),
            ("new077.def", umask(0o077), 0, "", (0o600,) + mine),
            ("new022.def", umask(0o022), 0, "", (0o644,) + mine),
            ("ro.def", None, 125, "ro.def is read-only", None),
            ("linked.def", None, 125, "linked.def has other names (hard links)", None),
            ("dangling.def", None, 125, "dangling.def is a link to gone.def, which does not exist", None),
            ("link.def", None, 0, "", (0o644,) + mine),
        ]
        if root:  # the folder is anyone's to write, the file root's
            cases.append(("theirs.def", as_nobody, 125, "theirs.def is read-only", None))
        for name, preexec, rc, message, after in cases:
            path = os.path.join(tmp, name)
            before = os.lstat(path) if os.path.lexists(path) else None
            done = kob(build, tmp, ["--def", name, "--add", "a.txt"], preexec_fn=preexec)
            err = done.stderr.decode()
            if done.returncode != rc or message not in err or (rc == 0 and err):
                fail("%s: exit %d (expected %d), stderr %r" % (name, done.returncode, rc, err))
            if after is None:
                now = os.lstat(path)
                if (now.st_ino, now.st_mode, now.st_uid) != (before.st_ino, before.st_mode, before.st_uid) or \
                        (not stat.S_ISLNK(now.st_mode) and read(path) != old):
                    fail("%s: changed though refused" % name)
                continue
            st = os.stat(path)
            if (stat.S_IMODE(st.st_mode), st.st_uid, st.st_gid) != after or not read(path).endswith(line) or \
                    (before is not None and not read(path).startswith(old)):
                fail("%s: mode %o, owner %d, text %r" % (name, st.st_mode, st.st_uid, read(path)[-80:]))
        if not os.path.islink(os.path.join(tmp, "link.def")) or read(os.path.join(tmp, "other-name.def")) != old:
            fail("a link was broken")
        left = [n for n in os.listdir(tmp) if n.startswith(".") or n.endswith(".lock")]
        if left:
            fail("left beside the files: %r" % left)


def wait_for_new_file(tmp, run):
    """The name of the new file an add is writing beside f.def, once there."""
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline and run.poll() is None:
        made = [n for n in os.listdir(tmp) if n.startswith(".f.def.kob-add-")]
        if made:
            return made[0]
    return None


def big_definition(build):
    """A definition file far larger than the memory kob may take is changed
    all the same; an add cut short by SIGTERM, SIGINT or SIGHUP removes its
    new file, the next add removes the one that SIGKILL left, and one that a
    file-size limit stops fails with 125 and leaves nothing."""
    size = 192 << 20
    limit = 64 << 20
    with tempfile.TemporaryDirectory(prefix="kob_cmd_") as tmp:
        definition = os.path.join(tmp, "f.def")
        with open(definition, "wb") as f:
            f.truncate(size)
        entry = "C:%s\\a.txt\n" % os.path.realpath(tmp).replace("/", "\\")
        small = None if sanitized_build(build) else \
            lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        done = kob(build, tmp, ["--def", "f.def", "--add", "a.txt"], preexec_fn=small)
        with open(definition, "rb") as f:
            f.seek(size)
            tail = f.read()
        if done.returncode != 0 or tail != b"\n" + entry.encode():
            fail("a %d MB file under a %d MB limit: exit %d, %r, tail %r" % (size >> 20, limit >> 20,
                                                                              done.returncode, done.stderr, tail))
        for sig in STOP_SIGNALS + (signal.SIGKILL,):
            run = start_kob(build, tmp, ["--def", "f.def", "--add", "b.txt"])
            made = wait_for_new_file(tmp, run)
            if made is None:
                fail("%s: the add ended (exit %s) before its new file was seen" % (sig.name, run.poll()))
            run.send_signal(sig)
            rc = run.wait(timeout=TIMEOUT)
            left = sorted(os.listdir(tmp))
            want = ["f.def", "f.def.lock", made] if sig == signal.SIGKILL else ["f.def"]
            if rc != -sig or left != sorted(want) or os.path.getsize(definition) != size + 1 + len(entry):
                fail("%s: exit %d, left %r" % (sig.name, rc, left))
        done = kob(build, tmp, ["--def", "f.def", "--add", "c.txt"])
        if done.returncode != 0 or sorted(os.listdir(tmp)) != ["f.def"]:
            fail("after SIGKILL: exit %d, %r, left %r" % (done.returncode, done.stderr, os.listdir(tmp)))
        # A file-size limit is a failed write, not SIGXFSZ.
        before = os.path.getsize(definition)
        done = kob(build, tmp, ["--def", "f.def", "--add", "d.txt"],
                   preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (size // 2, size // 2)))
        if done.returncode != 125 or b"File too large" not in done.stderr or os.listdir(tmp) != ["f.def"] or \
                os.path.getsize(definition) != before:
            fail("a file-size limit: exit %d, %r, left %r" % (done.returncode, done.stderr, os.listdir(tmp)))


def refused_runs(build):
    """A home folder that is not there is refused, not made; a starter made
    from a relative name opens itself by its absolute path; --print and
    --print0 together are refused, by kob and by kob-host."""
    with tempfile.TemporaryDirectory(prefix="kob_cmd_") as tmp:
        tmp = os.path.realpath(tmp)
        host = os.path.join(build, "kob-host")
        cases = [
            ([], dict(HOME=os.path.join(tmp, "none", "x")), 125,
             "the home folder %s/none/x does not exist" % tmp),
            (["--add", "a.txt"], dict(HOME="relative"), 125, "the home folder relative is not an absolute path"),
            (["--print", "--print0"], {}, 125, "--print0: give --print or --print0, not both"),
            ([host, "--print0", "--print", "--", "/bin/true"], {}, 125, "--print: give --print or --print0, not both"),
            (["--def", "new.def", "--edit"], {}, 0, "wrote a commented starter at %s/new.def" % tmp),
        ]
        for args, env, rc, message in cases:
            command = args if args[:1] == [host] else [os.path.join(build, "kob-command")] + args
            done = subprocess.run(command, cwd=tmp, env=dict(kob_env(tmp), **env), capture_output=True,
                                  timeout=TIMEOUT)
            err = done.stderr.decode()
            if done.returncode != rc or message not in err:
                fail("%s: exit %d (expected %d), stderr %r" % (args, done.returncode, rc, err))
        if os.path.exists(os.path.join(tmp, "none")):
            fail("the missing home folder was made")
        entry = "C:%s\\new.def ;this file" % tmp.replace("/", "\\")
        if entry not in read(os.path.join(tmp, "new.def")).decode():
            fail("the starter lacks %r" % entry)


def messages_name_the_cause(build):
    """A --def that names a folder is told as --def's; a configuration
    folder that cannot be made names the folder and why: one in a folder
    that cannot be written (a read-only ~/.config), a link to nothing."""
    root = os.geteuid() == 0
    with tempfile.TemporaryDirectory(prefix="kob_cmd_") as tmp:
        os.chmod(tmp, 0o755)
        tmp = os.path.realpath(tmp)
        os.makedirs(os.path.join(tmp, "ro", ".config"))
        os.chmod(os.path.join(tmp, "ro", ".config"), 0o555)
        os.makedirs(os.path.join(tmp, "gone"))
        os.symlink("elsewhere", os.path.join(tmp, "gone", ".config"))
        # root writes any folder: the read-only one is tried as nobody
        read_only = dict(HOME=os.path.join(tmp, "ro")), as_nobody if root else None
        folder = "--def %s: is a folder, not a definition file" % tmp
        cannot_make = "cannot make the folder %s/ro/.config/kob: Permission denied" % tmp
        dangling = "%s/gone/.config is a link to elsewhere, which does not exist" % tmp
        # args, (environment, how kob starts), exit code, what stderr holds
        cases = [
            (["--def", tmp], ({}, None), 2, folder),
            (["--def", tmp, "--add", "a.txt"], ({}, None), 2, folder),
            (["--def", tmp, "--edit"], ({}, None), 2, folder),
            ([], read_only, 125, cannot_make),
            (["--add", os.path.join(tmp, "a.txt")], read_only, 125, cannot_make),
            (["--edit"], read_only, 125, cannot_make),
            ([], (dict(HOME=os.path.join(tmp, "gone")), None), 125, dangling),
        ]
        for args, (env, preexec), rc, message in cases:
            done = subprocess.run([os.path.join(build, "kob-command")] + args, cwd=tmp,
                                  env=dict(kob_env(tmp), **env), capture_output=True, timeout=TIMEOUT,
                                  preexec_fn=preexec)
            err = done.stderr.decode()
            if done.returncode != rc or message not in err:
                fail("%s %s: exit %d (expected %d), stderr %r" % (args, env, done.returncode, rc, err))


def starts_where_the_entries_are(build):
    """kob's menu starts on the working folder's drive when the definition
    file has entries for it, else on the lowest mapped drive that has some;
    --current and the merged menu keep their own start."""
    with tempfile.TemporaryDirectory(prefix="kob_cmd_") as tmp:
        tmp = os.path.realpath(tmp)
        for folder in ("d", "e"):
            os.mkdir(os.path.join(tmp, folder))
        script = os.path.join(tmp, "script.txt")
        write(script, b"menu -1\n")
        drives = ["--drive", "D=%s/d" % tmp, "--drive", "E=%s/e" % tmp]
        # the definition's lines, where kob runs, more options, the first menu's title
        cases = [
            ([r"D:\X.TXT ;x"], tmp, [], "Drive[D]"),
            ([r"E:\Y.TXT ;y", r"C:\Z.TXT ;z"], tmp, [], "Drive[C]"),
            ([r"C:\Z.TXT ;z", r"E:\Y.TXT ;y"], os.path.join(tmp, "d"), [], "Drive[C]"),
            ([r"E:\Y.TXT ;y", r"d:\X.TXT ;x"], os.path.join(tmp, "e"), [], "Drive[E]"),
            ([r"D:\X.TXT ;x"], tmp, ["--current", "E"], "Drive[E]"),
            ([r"D:\X.TXT ;x", "@DispMode Merge"], tmp, [], "AllSel"),
        ]
        for lines, cwd, more, title in cases:
            write(os.path.join(tmp, "f.def"), "".join(l + "\n" for l in lines).encode())
            transcript = os.path.join(tmp, "t.jsonl")
            if os.path.exists(transcript):
                os.remove(transcript)
            done = subprocess.run([os.path.join(build, "kob-command"), "--def", os.path.join(tmp, "f.def"),
                                   "--script", script, "--transcript", transcript] + drives + more,
                                  cwd=cwd, env=kob_env(tmp), capture_output=True, timeout=TIMEOUT)
            menus = [r["entries"][0] for r in map(json.loads, open(transcript)) if r.get("call") == "menu"]
            if done.returncode != 0 or len(menus) != 1 or title not in menus[0]:
                fail("%r in %s: exit %d, %r, menus %r" % (lines, cwd, done.returncode, done.stderr, menus))


def add_with_a_blank(build):
    """--add writes a blank in a file's name as '?' where that names the file
    alone, and KOB then opens that very file; a name the pattern shares, a
    '$' and a ',' in the comment are refused with 125, saying why."""
    with tempfile.TemporaryDirectory(prefix="kob_cmd_") as tmp:
        tmp = os.path.realpath(tmp)
        for name in ("solo file.txt", "meeting notes.txt", "meeting_notes.txt"):
            write(os.path.join(tmp, name), b"x\n")
        write(os.path.join(tmp, "f.def"), b"; blanks\n")
        dos = "C:" + tmp.replace("/", "\\")
        # args, exit code, what stdout or stderr holds
        cases = [
            (["--add", "solo file.txt"], 0, dos + "\\solo?file.txt"),
            (["--add", "meeting notes.txt"], 125, "names 'meeting_notes.txt' too"),
            (["--add", "$y.txt"], 125, "holds '$', which KOB would read as a date macro"),
            (["--add", "solo file.txt", "--comment", "a,b"], 125, "the comment holds ','"),
        ]
        for args, rc, message in cases:
            done = kob(build, tmp, ["--def", "f.def"] + args)
            told = (done.stdout if rc == 0 else done.stderr).decode()
            if done.returncode != rc or message not in told:
                fail("%s: exit %d (expected %d), %r" % (args, done.returncode, rc, told))
        if read(os.path.join(tmp, "f.def")).decode().splitlines()[-1] != dos + "\\solo?file.txt":
            fail("the definition: %r" % read(os.path.join(tmp, "f.def"))[-80:])
        script = os.path.join(tmp, "script.txt")
        write(script, b"menu 0 1\n")
        transcript = os.path.join(tmp, "t.jsonl")
        done = kob(build, tmp, ["--def", "f.def", "--script", script, "--transcript", transcript])
        opened = [r["path"] for r in map(json.loads, open(transcript)) if r.get("call") == "open"]
        if done.returncode != 0 or opened != [dos + "\\solo file.txt"]:
            fail("the run: exit %d, %r, opened %r" % (done.returncode, done.stderr, opened))


CASES = {
    "concurrent_adds": concurrent_adds,
    "lock_wait_gives_up": lock_wait_gives_up,
    "rewrite_keeps_the_file": rewrite_keeps_the_file,
    "big_definition": big_definition,
    "refused_runs": refused_runs,
    "messages_name_the_cause": messages_name_the_cause,
    "starts_where_the_entries_are": starts_where_the_entries_are,
    "add_with_a_blank": add_with_a_blank,
}


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return
    CASES[sys.argv[2]](os.path.abspath(sys.argv[1]))
    print("ok")


if __name__ == "__main__":
    main()
