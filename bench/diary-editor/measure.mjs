// Starts the local service on a scratch data folder, stores a review of 20,000 characters with
// 20 uploaded pictures for a new account, serves the built client and times opening that review
// in the daily review editor until the editor is editable with the whole entry in it.
import { deflateSync } from "node:zlib";
import { API, call, printRuns, startPageBench } from "../lib/page-bench.mjs";

const TARGET_MS = 150;
const CHARACTERS = 20_000;
const IMAGES = 20;
// The account's zone is the service's default one; the browser gets the same so the day lines up.
const ZONE = "Asia/Shanghai";
const DAY = "2026-01-15";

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

const bench = await startPageBench({ name: "diary-editor" });
try {
  const session = await bench.register();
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

  const { page } = await bench.openPage(session, { zone: ZONE });
  const showReading = async () => {
    await page.goto(`${bench.origin}/diary?date=${DAY}`);
    await page
      .locator('[data-testid="review-reading"] img')
      .nth(IMAGES - 1)
      .waitFor();
    await page.waitForLoadState("networkidle");
    await page.waitForTimeout(300);
  };

  const runs = await bench.traceRuns(
    page,
    () => page.evaluate(openEditor, { images: IMAGES }),
    { startMark: "open-editor", endMark: "editor-open", before: showReading },
  );
  printRuns({
    title: `daily review editor: opening a review of ${saved.plainContent.length} characters with ${IMAGES} pictures`,
    span: [
      'span: from the click on "编辑" until the frame after the editor is editable with every picture;',
    ],
    runs,
    targetMs: TARGET_MS,
  });
} finally {
  await bench.stop();
}
