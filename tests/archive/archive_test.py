#!/usr/bin/python3
"""manuscript-archive over Dask, with manuscript-convert on the workers.

    archive_test.py ClusterTest|LocalTest

ClusterTest: a dask-scheduler and two dask-worker processes on 127.0.0.1, a few
thousand documents, one worker killed with SIGKILL while its tasks run.
LocalTest: --local 2, with a chunk whose first attempt converts half its
documents and then kills its worker, names that are not UTF-8, two folders
that make the same output, a document that fails and a second run that finds
everything done. Exits 77 (skipped) without python3-distributed."""
import collections
import importlib.machinery
import importlib.util
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import warnings
import xml.etree.ElementTree as ET
import zipfile

try:
    import distributed
except ImportError:
    print("python3-distributed is not installed: skipped")
    sys.exit(77)

# Debian's tornado warns of its own deprecated calls inside distributed.
warnings.filterwarnings("ignore", category=DeprecationWarning, module="tornado")

HERE = os.path.dirname(os.path.abspath(__file__))
ARCHIVE = os.environ["MSF_ARCHIVE"]
CONVERT = os.environ["MSF_CONVERT"]
SAMPLES = os.environ["MSF_SAMPLES"]
STEP_TIMEOUT = 120  # seconds: the longest any one run or wait may take

# The script's own reading of the report's names.
_loader = importlib.machinery.SourceFileLoader("manuscript_archive", ARCHIVE)
_spec = importlib.util.spec_from_loader(_loader.name, _loader)
archive = importlib.util.module_from_spec(_spec)
_loader.exec_module(archive)


def samples():
    names = sorted(n for n in os.listdir(SAMPLES) if n.endswith(".msc"))
    contents = []
    for name in names:
        with open(os.path.join(SAMPLES, name), "rb") as f:
            contents.append(f.read())
    return contents


def make_documents(root, relatives):
    """Copies of the samples at root/relative (bytes) for each relative;
    returns their absolute paths."""
    contents = samples()
    paths = []
    for i, relative in enumerate(relatives):
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(contents[i % len(contents)])
        paths.append(path)
    return paths


def files_under(folder):
    found = set()
    for top, _dirs, names in os.walk(folder):
        found.update(os.path.join(top, n) for n in names)
    return found


def read_report(path):
    with open(path, encoding="utf-8") as f:
        records = [json.loads(line) for line in f]
    for record in records:
        record["path"] = archive.path_of(record["input"])
        if record["output"] is not None:
            record["output_path"] = archive.path_of(record["output"])
    return records


def assert_well_formed(test, to, output):
    if to == "odt":
        with open(output, "rb") as f, zipfile.ZipFile(f) as package:
            ET.fromstring(package.read("content.xml"))
    else:
        test.assertGreater(os.path.getsize(output), 0, output)


class ArchiveCase(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="archive-test-")
        self.root = os.fsencode(self.tmp.name)
        self.processes = []
        self.addCleanup(self.tmp.cleanup)
        self.addCleanup(self.stop_processes)

    def start(self, argv, **kwargs):
        """A process of the test's own, in a group of its own, ended by cleanup."""
        process = subprocess.Popen(argv, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def stop_processes(self):
        for process in self.processes:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
        for process in self.processes:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()

    def archive_run(self, args, env=None):
        done = subprocess.run([ARCHIVE] + args, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=STEP_TIMEOUT, check=False)
        return done.returncode, done.stderr.decode("utf-8", "replace")

    def assert_each_once(self, records, documents):
        counts = collections.Counter(r["path"] for r in records)
        self.assertEqual([p for p, n in counts.items() if n > 1], [])
        self.assertEqual(set(counts), set(documents))


class ClusterTest(ArchiveCase):
    def test_a_worker_killed_while_its_tasks_run(self):
        folders = [b"d%02d/s%d" % (d, s) for d in range(20) for s in range(10)]
        relatives = [b"%s/N%02d.MSC" % (f, n) for f in folders for n in range(20)]
        relatives += [b"d00/BRIEF\x84.MSC", b"d00/two\nlines.msc"]
        documents = make_documents(os.path.join(self.root, b"in"), relatives)
        outdir = os.path.join(self.root, b"out")
        report = os.path.join(self.root, b"report.jsonl")

        scheduler_file = os.path.join(self.tmp.name, "scheduler.json")
        log = open(os.path.join(self.tmp.name, "dask.log"), "wb")
        self.addCleanup(log.close)
        self.start(["dask-scheduler", "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                    "--scheduler-file", scheduler_file], stdout=log, stderr=log)
        env = dict(os.environ, MANUSCRIPT_CONVERT=CONVERT)
        workers = {}
        for name in ("w1", "w2"):
            workers[name] = self.start(
                ["dask-worker", "--scheduler-file", scheduler_file, "--name", name,
                 "--nthreads", "2", "--no-nanny", "--no-dashboard", "--host", "127.0.0.1",
                 "--local-directory", os.path.join(self.tmp.name, name)],
                env=env, stdout=log, stderr=log)
        deadline = time.monotonic() + STEP_TIMEOUT
        while not os.path.exists(scheduler_file):
            self.assertLess(time.monotonic(), deadline, "the scheduler did not start")
            time.sleep(0.05)
        with open(scheduler_file, encoding="utf-8") as f:
            address = json.load(f)["address"]
        watch = distributed.Client(address, timeout=STEP_TIMEOUT)
        self.addCleanup(watch.close)
        watch.wait_for_workers(2, timeout=STEP_TIMEOUT)
        by_name = {info["name"]: worker
                   for worker, info in watch.scheduler_info()["workers"].items()}

        err_file = open(os.path.join(self.tmp.name, "archive.err"), "w+b")
        self.addCleanup(err_file.close)
        run = self.start([ARCHIVE, "--scheduler", address, "-t", "odt", "-o", outdir,
                          "--report", report, "--chunk", "25", os.path.join(self.root, b"in")],
                         stderr=err_file)
        # Once outputs appear, w1 dies as soon as it is seen running a task.
        killed = False
        while run.poll() is None and not killed:
            self.assertLess(time.monotonic(), deadline, "no output appeared")
            if len(files_under(outdir)) >= 200 and watch.processing().get(by_name["w1"]):
                workers["w1"].send_signal(signal.SIGKILL)
                killed = True
            time.sleep(0.01)
        self.assertTrue(killed, "the run ended before a worker could be killed: "
                        + open(err_file.name, encoding="utf-8", errors="replace").read()[-2000:])
        run.wait(timeout=STEP_TIMEOUT)
        err_file.seek(0)
        err = err_file.read().decode("utf-8", "replace")
        self.assertEqual(run.returncode, 0, err)
        self.assertIn(f"{len(documents)} of {len(documents)} documents converted", err)

        records = read_report(report)
        self.assert_each_once(records, documents)
        self.assertEqual({r["status"] for r in records}, {"converted"})
        outputs = {r["output_path"] for r in records}
        # Every output there, and nothing else: no temporary left by the lost child.
        self.assertEqual(files_under(outdir), outputs)
        for output in outputs:
            assert_well_formed(self, "odt", output)
        self.assertIn(os.path.join(outdir, b"d00/BRIEF\x84.odt"), outputs)


class LocalTest(ArchiveCase):
    def test_a_lost_attempt_collisions_failures_and_a_second_run(self):
        in1, in2 = os.path.join(self.root, b"in1"), os.path.join(self.root, b"in2")
        outdir = os.path.join(self.root, b"out")
        documents = make_documents(in1, [b"lost/L%02d.msc" % n for n in range(30)]
                                   + [b"a/b/N%02d.MSC" % n for n in range(25)]
                                   + [b"BRIEF\x84.MSC", b"two\nlines.msc", b"blocked/x.msc",
                                      b"same/x.msc"])
        documents += make_documents(in2, [b"same/x.msc", b"c/N1.msc"])
        plain = os.path.join(in1, b"a/plain.msc")
        with open(plain, "wb") as f:
            f.write(b"a plain DOS text\r\n")
        documents.append(plain)
        up = os.path.join(in1, b"a/up")
        os.symlink(b"..", up)  # a link to a folder: skipped, not followed
        documents.append(up)
        # Its output folder is a file: that document fails.
        os.makedirs(outdir)
        blocker = os.path.join(outdir, b"blocked")
        open(blocker, "wb").close()

        mark = os.path.join(self.tmp.name, "lost-attempt.jsonl")
        env = dict(os.environ, MANUSCRIPT_CONVERT=os.path.join(HERE, "lose_worker"),
                   MSF_REAL_CONVERT=CONVERT, MSF_LOSE_MARK=mark)
        report = os.path.join(self.root, b"report.jsonl")
        args = ["--local", "2", "-t", "text", "-o", outdir, "--report", report,
                "--chunk", "10", in1, in2]
        status, err = self.archive_run(args, env)
        self.assertEqual(status, 1, err)

        records = read_report(report)
        self.assert_each_once(records, documents)
        by_path = {r["path"]: r for r in records}
        with open(mark, encoding="utf-8") as f:
            lost = [json.loads(line) for line in f]
        lost = [archive.path_of(r["input"]) for r in lost if r["status"] == "converted"]
        self.assertGreater(len(lost), 0)
        for path in lost:
            self.assertEqual(by_path[path]["status"], "converted", path)
        self.assertIn(f"converted ({len(lost)} by an earlier attempt at their chunk)", err)

        for path in (plain, up):
            self.assertEqual((by_path[path]["status"], by_path[path]["output"]),
                             ("skipped", None))
        self.assertEqual(by_path[os.path.join(in1, b"blocked/x.msc")]["status"], "failed")
        same = sorted(by_path[os.path.join(d, b"same/x.msc")]["status"] for d in (in1, in2))
        self.assertEqual(same, ["converted", "failed"])
        self.assertTrue(any(re.search("same/x.txt is also that of .*/same/x.msc",
                                      r["message"] or "") for r in records))
        converted = [r for r in records if r["status"] == "converted"]
        self.assertEqual(len(converted), len(documents) - 4)
        self.assertIn(os.path.join(outdir, b"BRIEF\x84.txt"),
                      {r["output_path"] for r in converted})
        self.assertEqual(files_under(outdir), {r["output_path"] for r in converted} | {blocker})
        for record in converted:
            assert_well_formed(self, "text", record["output_path"])

        # Run again: everything is found done, nothing counted converted again.
        env["MANUSCRIPT_CONVERT"] = CONVERT
        status, err = self.archive_run(args, env)
        self.assertEqual(status, 1, err)
        self.assertIn(f"0 of {len(documents)} documents converted, "
                      f"{len(documents) - 1} skipped, 1 failed", err)
        records = read_report(report)
        self.assert_each_once(records, documents)

    def test_walks_as_the_program_does(self):
        """The archive's documents are those that manuscript-convert -r finds:
        in name order, links to folders listed but not followed, the outputs'
        folder left out."""
        folder = os.path.join(self.root, b"in")
        make_documents(folder, [b"a/x.msc", b"a-b/y.msc", b"B\x84/z.msc", b"c d/w.msc",
                                b"out/earlier.txt"])
        os.symlink(b"a", os.path.join(folder, b"link"))
        os.symlink(b"a/x.msc", os.path.join(folder, b"file-link.msc"))
        outdir = os.path.join(folder, b"out")
        walked = subprocess.run([CONVERT, "-r", "--report", "-", "-t", "text", "-o", outdir,
                                 folder], stdout=subprocess.PIPE, timeout=STEP_TIMEOUT,
                                check=True)
        expected = [archive.path_of(json.loads(line)["input"])
                    for line in walked.stdout.decode("utf-8").splitlines()]
        self.assertIn(os.path.join(folder, b"link"), expected)
        self.assertEqual(archive.walk(folder, [], archive.identity(outdir)), expected)


if __name__ == "__main__":
    # warnings=False keeps the filter above (unittest would reset it).
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2, warnings=False)
