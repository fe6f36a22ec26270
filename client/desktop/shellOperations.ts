/** The adapter's operations, carried out by the shell's native commands and dialogs. */
import { t } from '@/core/i18n'
import type { AdapterOperations } from './adapter'
import { imageDocument, saveFilter } from './linkRules'

export interface DesktopBridge {
  invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>
}

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message
  return typeof error === 'string' ? error : String(error)
}

async function dataAddress(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader()
    reader.onload = () => resolve(String(reader.result))
    reader.onerror = () => reject(reader.error ?? new Error('无法打开图片'))
    reader.readAsDataURL(blob)
  })
}

export function shellOperations(
  bridge: DesktopBridge,
  cleanDocument: (html: string) => Promise<string>,
  fetcher: typeof fetch = (...args) => fetch(...args),
  saveTitle: () => string = () => t('desktop.saveTitle'),
): AdapterOperations {
  return {
    async saveDownload(address, fileName) {
      const response = await fetcher(address)
      if (!response.ok) throw new Error(`下载失败（${response.status}）`)
      const bytes = new Uint8Array(await response.arrayBuffer())
      // Titled in the page's language; the shell starts it in the user's documents.
      const path = await bridge.invoke('dialog:save', {
        title: saveTitle(),
        defaultPath: fileName,
        filters: [saveFilter(fileName)],
      })
      if (typeof path !== 'string' || path === '') return
      await bridge.invoke('save_file', { path, bytes: Array.from(bytes) })
    },
    async openExternal(address) {
      await bridge.invoke('opener:open_url', { url: address })
    },
    async openImage(address) {
      const response = await fetcher(address)
      if (!response.ok) throw new Error('无法打开图片')
      const html = imageDocument(await dataAddress(await response.blob()))
      await bridge.invoke('open_document_window', { html, autoPrint: false })
    },
    async openDocument(html, print) {
      await bridge.invoke('open_document_window', { html: await cleanDocument(html), autoPrint: print })
    },
    report(error) {
      console.error('[desktop]', error)
      void bridge
        .invoke('dialog:message', {
          title: '栗舟',
          kind: 'error',
          message: `操作未完成：${errorText(error)}`,
        })
        .catch(() => undefined)
    },
  }
}
