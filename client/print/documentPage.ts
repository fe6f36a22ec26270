/**
 * The document page of a document window: the shell hands it one document record at document
 * start (`__VELMORIA_DOCUMENT__`); the page shows that document with a tool strip to print it or
 * close the window, and prints by itself when asked to, once fonts and images are ready. The HTML
 * was cleaned by the caller before the window was asked for.
 */

export interface DocumentRecord {
  html: string
  autoPrint: boolean
}

export interface DocumentCommands {
  print: () => Promise<unknown>
  close: () => Promise<unknown>
}

export const TOOL_STRIP_ID = 'desktop-print-tools'
export const AUTO_PRINT_DELAY_MS = 200

const TOOL_STRIP_STYLE = `
#${TOOL_STRIP_ID} { position: fixed; top: 12px; right: 16px; z-index: 99999; display: flex; gap: 8px; }
#${TOOL_STRIP_ID} button { padding: 8px 14px; cursor: pointer; }
@media print { #${TOOL_STRIP_ID} { display: none !important; } }
`

export function readDocumentRecord(win: Window = window): DocumentRecord | null {
  const record = (win as unknown as { __VELMORIA_DOCUMENT__?: unknown }).__VELMORIA_DOCUMENT__
  if (typeof record !== 'object' || record === null) return null
  const { html, autoPrint } = record as Partial<DocumentRecord>
  if (typeof html !== 'string') return null
  return { html, autoPrint: autoPrint === true }
}

/** Puts the document's head elements and body content into the page, and the tool strip on top. */
export function showDocument(
  record: DocumentRecord,
  commands: DocumentCommands,
  doc: Document = document,
): void {
  const parsed = new DOMParser().parseFromString(record.html, 'text/html')
  for (const element of [...parsed.head.children]) doc.head.append(doc.adoptNode(element))
  doc.body.replaceChildren(...[...parsed.body.childNodes].map((node) => doc.adoptNode(node)))

  const style = doc.createElement('style')
  style.textContent = TOOL_STRIP_STYLE
  doc.head.append(style)
  const strip = doc.createElement('div')
  strip.id = TOOL_STRIP_ID
  const button = (text: string, run: () => Promise<unknown>) => {
    const element = doc.createElement('button')
    element.type = 'button'
    element.textContent = text
    // A refused print leaves the page as it is; the shell has said why on its side.
    element.addEventListener('click', () => void run().catch(() => undefined))
    return element
  }
  strip.append(button('打印 / 存为 PDF', commands.print), button('关闭', commands.close))
  doc.body.append(strip)
}

/** Fonts ready, then every image decoded (a broken one counts as done), then a short pause. */
export async function whenReadyToPrint(
  doc: Document = document,
  delayMs = AUTO_PRINT_DELAY_MS,
): Promise<void> {
  await doc.fonts?.ready
  await Promise.all([...doc.images].map((image) => image.decode().catch(() => undefined)))
  await new Promise((resolve) => setTimeout(resolve, delayMs))
}

export async function autoPrint(commands: DocumentCommands, doc: Document = document): Promise<void> {
  await whenReadyToPrint(doc)
  try {
    await commands.print()
  } catch (error) {
    console.error('[desktop] printing did not start:', error)
  }
}
