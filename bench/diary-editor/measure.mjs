// Starts the local service on a scratch data folder, stores a review of 20,000 characters with
// 20 uploaded pictures for a new account, serves the built client and times opening that review
// in the daily review editor until the editor is editable with the whole entry in it.
import { spawn } from "node:child_process";
import { mkdtemp, readFile, readdir, rm } from "node:fs/promises";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { cpus, loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { deflateSync } from "node:zlib";

const [distDir, clientDir, serviceBin] = process.argv.slice(2);
const require = createRequire(join(clientDir, "package.json"));
const { chromium } = require("playwright-core");

const TARGET_MS = 150;
const CHARACTERS = 20_000;
const IMAGES = 20;
const WARM_UP_RUNS = 2;
const MEASURED_RUNS = 7;
const SERVICE_PORT = 3000;
const API = `http://127.0.0.1:${SERVICE_PORT}/api`;
// The account's zone is the service's default one; the browser gets the same so the day lines up.
const ZONE = "Asia/Shanghai";
const DAY = "2026-01-15";

const children = [];
let dataDir;
let browser;

function waitForLine(child, pattern, timeoutMs, what) {
  return new Promise((resolve, reject) => {
    let seen = "";
    const timer = setTimeout(
      () =>
        reject(
          new Error(`${what} did not start within ${timeoutMs} ms:\n${seen}`),
        ),
      timeoutMs,
    );
    const onData = (chunk) => {
      seen += chunk.toString().replace(/\u001b\[[0-9;]*m/g, "");
      const found = pattern.exec(seen);
      if (found) {
        clearTimeout(timer);
        resolve(found);
      }
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", (chunk) => (seen += chunk.toString()));
    child.once("exit", (code) => {
      clearTimeout(timer);
      reject(
        new Error(`${what} exited with ${code} before it was ready:\n${seen}`),
      );
    });
  });
}

function start(command, args, options = {}) {
  // Own process group, so a helper it starts goes down with it.
  const child = spawn(command, args, {
    stdio: ["ignore", "pipe", "pipe"],
    detached: true,
    ...options,
  });
  children.push(child);
  return child;
}

async function stopAll() {
  await browser?.close().catch(() => {});
  for (const child of children) {
    if (child.exitCode !== null || !child.pid) continue;
    const gone = new Promise((resolve) => child.once("exit", resolve));
    try {
      process.kill(-child.pid, "SIGTERM");
    } catch {
      continue;
    }
    const force = setTimeout(() => {
      try {
        process.kill(-child.pid, "SIGKILL");
      } catch {
        // Already gone.
      }
    }, 5000);
    await gone;
    clearTimeout(force);
  }
  if (dataDir) await rm(dataDir, { recursive: true, force: true });
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function call(method, path, body, token) {
  const response = await fetch(`${API}${path}`, {
    method,
    headers: {
      ...(body === undefined ? {} : { "Content-Type": "application/json" }),
      ...(token ? { Authorization: `Bearer ${token}` } : {}),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const envelope = await response.json();
  if (!response.ok || !envelope.success) {
    throw new Error(
      `${method} ${path} answered ${response.status}: ${envelope.message ?? ""}`,
    );
  }
  return envelope.data;
}

async function readOutbox(email) {
  const folder = join(dataDir, "outbox");
  for (let attempt = 0; attempt < 100; attempt++) {
    const names = (await readdir(folder).catch(() => []))
      .filter((name) => name.includes(email))
      .sort();
    if (names.length > 0)
      return readFile(join(folder, names[names.length - 1]), "utf8");
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no mail for ${email} in ${folder}`);
}

function solveCaptcha(svg) {
  const question = [...svg.matchAll(/<text[^>]*>([^<]*)<\/text>/g)]
    .map((match) => match[1])
    .join("");
  const found = /^(\d+)([+\-×x*])(\d+)=/.exec(question);
  if (!found) throw new Error(`unreadable captcha question: ${question}`);
  const [, left, op, right] = found;
  const a = Number(left);
  const b = Number(right);
  return String(op === "+" ? a + b : op === "-" ? a - b : a * b);
}

/** A verified account, registered through the service's own steps. */
async function register() {
  const email = `bench-${Date.now().toString(36)}@example.com`;
  await call("POST", "/auth/pre-register", { email });
  const link = /verify-email\?token=([A-Za-z0-9_-]+)/.exec(
    await readOutbox(email),
  )?.[1];
  if (!link) throw new Error(`no verification link in the mail to ${email}`);
  await call("GET", `/auth/verify-email?token=${link}`);
  const captcha = await call("GET", "/captcha/generate");
  return call("POST", "/auth/complete-registration", {
    email,
    nickname: "基准",
    password: "velmoria-bench-1",
    captchaId: captcha.captchaId,
    captchaAnswer: solveCaptcha(captcha.captchaSvg),
    registrationTicket: link,
  });
}

/** A small real PNG (a colour gradient), so every picture decodes and lays out. */
function png(seed) {
  const width = 96;
  const height = 64;
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, "ascii");
    data.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = y * (width * 3 + 1) + 1 + x * 3;
      rows.set(
        [
          (x * 2 + seed * 11) & 255,
          (y * 3 + seed * 7) & 255,
          (seed * 29) & 255,
        ],
        at,
      );
    }
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

async function upload(token, seed) {
  const form = new FormData();
  form.append(
    "image",
    new Blob([png(seed)], { type: "image/png" }),
    `picture-${seed}.png`,
  );
  const response = await fetch(`${API}/upload/image`, {
    method: "POST",
    headers: { Authorization: `Bearer ${token}` },
    body: form,
  });
  const envelope = await response.json();
  if (!envelope.success)
    throw new Error(
      `upload answered ${response.status}: ${envelope.message ?? ""}`,
    );
  return envelope.data.imagePath;
}

/** Headings, paragraphs, lists and marks in the editor's stored form, with a picture every ~1,000 characters. */
function longReview(paths) {
  const sentence =
    "今天把计划里的事情一件件做完，中午散步时想清楚了下一步该怎么安排。";
  const parts = [];
  let characters = 0;
  for (let i = 0; characters < CHARACTERS; i++) {
    const text = `${i + 1}. ${sentence}`;
    characters += text.length;
    if (i % 12 === 0) parts.push(`<h4>第 ${i / 12 + 1} 段</h4>`);
    if (i % 5 === 0) parts.push(`<ul><li><p>${text}</p></li></ul>`);
    else if (i % 7 === 0)
      parts.push(
        `<p><strong>${text}</strong> <span data-review-highlight="true" style="background-color: #fff3cd; padding: 2px 4px; border-radius: 3px">高亮</span></p>`,
      );
    else parts.push(`<p>${text}</p>`);
    const picture = Math.floor(characters / (CHARACTERS / IMAGES));
    if (
      picture >
        parts.filter((p) => p.includes("data-image-container")).length &&
      picture <= IMAGES
    ) {
      parts.push(
        `<div class="image-container" data-image-container="true"><div class="image-wrapper" style="width: 75%"><img src="${paths[picture - 1]}" alt="picture" data-scale="75"></div></div>`,
      );
    }
  }
  return parts.join("");
}

/** Clicks the edit button and resolves once the editor is editable and holds every picture. */
function openEditor({ images }) {
  performance.clearMarks();
  performance.clearMeasures();
  const button = [...document.querySelectorAll(".daily-review button")].find(
    (b) => b.textContent?.trim() === "编辑",
  );
  performance.mark("open-editor");
  button.click();
  const deadline = performance.now() + 20_000;
  return new Promise((resolve, reject) => {
    const check = () => {
      const editor = document.querySelector(
        '.editing-area .ProseMirror[contenteditable="true"]',
      );
      if (!editor || editor.querySelectorAll("img").length !== images) {
        if (performance.now() > deadline)
          reject(new Error("the editor did not open within 20 s"));
        else requestAnimationFrame(check);
        return;
      }
      requestAnimationFrame(() =>
        setTimeout(
          () =>
            resolve(performance.measure("editor-open", "open-editor").duration),
          0,
        ),
      );
    };
    requestAnimationFrame(check);
  });
}

// What the browser's own performance panel files under scripting and under rendering; the rest of
// a task (the task itself, input, loading) is left out of both.
const SCRIPTING =
  /^(RunMicrotasks|FunctionCall|EvaluateScript|TimerFire|FireAnimationFrame|EventDispatch|XHRReadyStateChange|XHRLoad|MinorGC|MajorGC|BlinkGC\..*|V8\..*|v8\..*)$/;
const RENDERING =
  /^(Layout|UpdateLayoutTree|RecalculateStyles|PrePaint|Paint|Layerize|Commit|UpdateLayer|HitTest)$/;

/**
 * Self thread time per category on the page's main thread between the two marks of one opening,
 * from a trace. Thread (CPU) time rather than wall time, so that other programs competing for the
 * cores do not inflate the figure; the longest task is the longest wall-clock task in the span.
 */
function traceFigures(json) {
  const events = JSON.parse(json).traceEvents;
  const start = events.find(
    (e) => e.name === "open-editor" && e.cat.includes("blink.user_timing"),
  );
  const end = events.find((e) => e.name === "editor-open" && e.ph === "e");
  if (!start || !end)
    throw new Error("the trace holds no marks of opening the editor");
  const onMain = events
    .filter(
      (e) =>
        e.pid === start.pid &&
        e.tid === start.tid &&
        e.ph === "X" &&
        e.dur !== undefined,
    )
    .filter((e) => e.ts < end.ts && e.ts + e.dur > start.ts)
    .sort((x, y) => x.ts - y.ts || y.dur - x.dur);
  // An event cut by the span's edge counts with the share of its thread time inside the span.
  const inside = (e) => {
    const share =
      e.dur > 0
        ? (Math.min(e.ts + e.dur, end.ts) - Math.max(e.ts, start.ts)) / e.dur
        : 1;
    return (e.tdur ?? e.dur) * share;
  };
  const self = new Map();
  const open = [];
  for (const event of onMain) {
    while (
      open.length &&
      open[open.length - 1].ts + open[open.length - 1].dur <= event.ts
    )
      open.pop();
    const parent = open[open.length - 1];
    if (parent) self.set(parent, self.get(parent) - inside(event));
    self.set(event, inside(event));
    open.push(event);
  }
  let scripting = 0;
  let rendering = 0;
  for (const [event, time] of self) {
    if (SCRIPTING.test(event.name)) scripting += time;
    else if (RENDERING.test(event.name)) rendering += time;
  }
  const tasks = onMain
    .filter((e) => /(^|::)RunTask$/.test(e.name))
    .map((e) => e.dur);
  return {
    scripting: scripting / 1000,
    rendering: rendering / 1000,
    longest: Math.max(0, ...tasks) / 1000,
  };
}

// The detailed timeline categories (invalidation tracking) slow the page down noticeably.
const TRACE_CATEGORIES = [
  "toplevel",
  "devtools.timeline",
  "v8.execute",
  "blink.user_timing",
];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2
    ? sorted[middle]
    : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => value.toFixed(1);

try {
  dataDir = await mkdtemp(join(tmpdir(), "velmoria-diary-editor-"));
  const clientPort = await freePort();
  const origin = `http://127.0.0.1:${clientPort}`;
  const service = start(serviceBin, [
    "--port",
    String(SERVICE_PORT),
    "--data-dir",
    dataDir,
    "--allow-origin",
    origin,
    "--quiet",
  ]);
  await waitForLine(service, /listening on/, 20_000, "velmoria-service").catch(
    (error) => {
      if (service.exitCode === 3)
        throw new Error("port 3000 is taken (another service or test run?)");
      throw error;
    },
  );
  const preview = start(
    process.execPath,
    [
      join(clientDir, "node_modules/vite/bin/vite.js"),
      "preview",
      "--outDir",
      distDir,
      "--port",
      String(clientPort),
      "--strictPort",
      "--host",
      "127.0.0.1",
      "--bypass-lock",
    ],
    { cwd: clientDir, env: { ...process.env, NO_COLOR: "1" } },
  );
  await waitForLine(
    preview,
    new RegExp(origin.replace(/[.:/]/g, "\\$&")),
    30_000,
    "vite preview",
  );

  const session = await register();
  const paths = [];
  for (let i = 0; i < IMAGES; i++) paths.push(await upload(session.token, i));
  const saved = await call(
    "PUT",
    `/daily-reviews/${DAY}`,
    { content: longReview(paths) },
    session.token,
  );
  const storedImages = (saved.content.match(/<img/g) ?? []).length;
  if (storedImages !== IMAGES)
    throw new Error(`the service kept ${storedImages} of ${IMAGES} pictures`);

  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  const context = await browser.newContext({
    viewport: { width: 1280, height: 800 },
    locale: "zh-CN",
    timezoneId: ZONE,
  });
  await context.addInitScript((stored) => {
    localStorage.setItem("api_environment", "local");
    localStorage.setItem("auth_token", stored.token);
    localStorage.setItem("user_info", JSON.stringify(stored.user));
    localStorage.setItem(
      "saved_accounts",
      JSON.stringify([
        {
          user: stored.user,
          token: stored.token,
          lastLoginTime: new Date().toISOString(),
        },
      ]),
    );
  }, session);
  const page = await context.newPage();
  const showReading = async () => {
    await page.goto(`${origin}/diary?date=${DAY}`);
    await page
      .locator('[data-testid="review-reading"] img')
      .nth(IMAGES - 1)
      .waitFor();
    await page.waitForLoadState("networkidle");
    await page.waitForTimeout(300);
  };

  const runs = [];
  for (let run = 0; run < WARM_UP_RUNS + MEASURED_RUNS; run++) {
    await showReading();
    await browser.startTracing(page, { categories: TRACE_CATEGORIES });
    const wall = await page.evaluate(openEditor, { images: IMAGES });
    const figures = traceFigures((await browser.stopTracing()).toString());
    if (run >= WARM_UP_RUNS) runs.push({ ...figures, wall });
  }

  console.log(
    `daily review editor: opening a review of ${saved.plainContent.length} characters with ${IMAGES} pictures`,
  );
  console.log(
    `  machine: ${cpus().length} cores, load average ${loadavg()[0].toFixed(1)} (1 min)`,
  );
  console.log(
    '  span: from the click on "编辑" until the frame after the editor is editable with every picture;',
  );
  console.log(
    "  scripting / rendering = main-thread CPU time of script (JS, microtasks, GC) / of style,",
  );
  console.log(
    "  layout and paint, from a Chromium trace of the span; wall = performance.measure of it;",
  );
  console.log(
    `  longest task = longest main-thread task in the span. ${WARM_UP_RUNS} warm-up runs not counted.`,
  );
  console.log(
    `${"run".padEnd(5)}${"scripting ms".padStart(13)}${"rendering ms".padStart(14)}${"wall ms".padStart(10)}${"longest task ms".padStart(17)}`,
  );
  runs.forEach((r, i) =>
    console.log(
      `${String(i + 1).padEnd(5)}${ms(r.scripting).padStart(13)}${ms(r.rendering).padStart(14)}${ms(r.wall).padStart(10)}${ms(r.longest).padStart(17)}`,
    ),
  );
  const scripts = runs.map((r) => r.scripting);
  const scriptMedian = median(scripts);
  const scriptMax = Math.max(...scripts);
  console.log(
    `scripting: median ${scriptMedian.toFixed(1)} ms, max ${scriptMax.toFixed(1)} ms` +
      ` | rendering median ${median(runs.map((r) => r.rendering)).toFixed(1)} ms` +
      ` | wall median ${median(runs.map((r) => r.wall)).toFixed(1)} ms`,
  );
  console.log(
    `target: scripting <= ${TARGET_MS} ms -> median ${scriptMedian <= TARGET_MS ? "within target" : "over target"}` +
      `, max ${scriptMax <= TARGET_MS ? "within target" : "over target"}`,
  );
} finally {
  await stopAll();
}
