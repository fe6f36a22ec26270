/**
 * The desktop adapter: the web client was written for a browser (download links, links into new
 * tabs, exports written into a new window and printed); inside the desktop shell it catches those
 * and routes them to the shell — downloads to the native save dialog, outside links to the system
 * browser, written-out documents and pictures to document windows — and reports failures in the
 * native message dialog. Installed before the router and the views exist; the views keep their
 * browser code.
 */
import { decideAnchor, decideWindowOpen, type LinkAction } from './linkRules'

export interface AdapterOperations {
  saveDownload: (address: string, fileName: string) => Promise<void>
  openExternal: (address: string) => Promise<void>
  openImage: (address: string) => Promise<void>
  openDocument: (html: string, print: boolean) => Promise<void>
  report: (error: unknown) => void
}

interface InstallOptions {
  publicOrigin: string
  win?: Window & typeof globalThis
}

/** What `window.open()` without an address gives back: it gathers what the export writes. */
export interface DocumentCollector {
  document: {
    write: (...text: string[]) => void
    writeln: (...text: string[]) => void
    open: () => void
    close: () => void
  }
  closed: boolean
  opener: null
  onload: (() => void) | null
  onafterprint: (() => void) | null
  print: () => void
  close: () => void
  focus: () => void
}

export function createDocumentCollector(
  deliver: (html: string, print: boolean) => Promise<void>,
  report: (error: unknown) => void,
): DocumentCollector {
  let text = ''
  let printRequested = false
  let shut = false
  let delivered = false
  const collector: DocumentCollector = {
    document: {
      write: (...parts) => void (text += parts.join('')),
      writeln: (...parts) => void (text += parts.join('') + '\n'),
      open: () => undefined,
      close: () => {
        if (delivered) return
        delivered = true
        setTimeout(() => {
          if (shut) return
          try {
            collector.onload?.()
          } catch (error) {
            report(error)
          }
          deliver(text, printRequested).catch(report)
        }, 0)
      },
    },
    get closed() {
      return false
    },
    opener: null,
    onload: null,
    onafterprint: null,
    print: () => void (printRequested = true),
    close: () => void (shut = true),
    focus: () => undefined,
  }
  return collector
}

export function installDesktopAdapter(
  operations: AdapterOperations,
  { publicOrigin, win = window }: InstallOptions,
): void {
  const doc = win.document
  const pendingDownloads = new Set<string>()
  const releaseObjectUrl = win.URL.revokeObjectURL.bind(win.URL)

  const act = (action: Exclude<LinkAction, null>): void => {
    if (action.kind === 'external') {
      operations.openExternal(action.address).catch(operations.report)
    } else if (action.kind === 'image') {
      operations.openImage(action.address).catch(operations.report)
    } else {
      pendingDownloads.add(action.address)
      operations
        .saveDownload(action.address, action.fileName)
        .catch(operations.report)
        .finally(() => {
          pendingDownloads.delete(action.address)
          if (action.address.startsWith('blob:')) releaseObjectUrl(action.address)
        })
    }
  }

  const decide = (anchor: HTMLAnchorElement): LinkAction =>
    decideAnchor(
      {
        href: anchor.href,
        rawHref: anchor.getAttribute('href'),
        target: anchor.getAttribute('target'),
        download: anchor.getAttribute('download'),
      },
      doc.baseURI,
      publicOrigin,
    )

  doc.addEventListener(
    'click',
    (event) => {
      const target =
        event.target instanceof win.Element ? event.target : (event.target as Node | null)?.parentElement
      const anchor = target?.closest('a')
      if (!anchor) return
      const action = decide(anchor)
      if (!action) return
      event.preventDefault()
      event.stopImmediatePropagation()
      act(action)
    },
    true,
  )

  const anchorProto = win.HTMLAnchorElement.prototype
  const nativeClick = anchorProto.click
  anchorProto.click = function (this: HTMLAnchorElement) {
    const action = decide(this)
    if (!action) return nativeClick.call(this)
    act(action)
  }

  const nativeDispatch = win.EventTarget.prototype.dispatchEvent
  win.EventTarget.prototype.dispatchEvent = function (this: EventTarget, event: Event): boolean {
    if (event.type === 'click' && this instanceof win.HTMLAnchorElement) {
      const action = decide(this)
      if (action) {
        act(action)
        return false
      }
    }
    return nativeDispatch.call(this, event)
  }

  // Views release their blob addresses right after starting a download; the save still needs it.
  win.URL.revokeObjectURL = (address: string) => {
    if (!pendingDownloads.has(address)) releaseObjectUrl(address)
  }

  const nativeOpen = win.open.bind(win)
  win.open = ((address?: string | URL, target?: string, features?: string) => {
    const decision = decideWindowOpen(address, doc.baseURI, publicOrigin)
    if (decision.kind === 'collector') {
      return createDocumentCollector(operations.openDocument, operations.report) as unknown as Window
    }
    if (decision.kind === 'external') {
      operations.openExternal(decision.address).catch(operations.report)
      return null
    }
    return nativeOpen(address, target, features)
  }) as typeof win.open
}
