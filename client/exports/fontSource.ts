/** The embedded PDF font, fetched once on the first PDF export. */
import fontAddress from 'virtual:export-font'
import { ExportError } from './types'

let pending: Promise<Uint8Array> | null = null

export function loadExportFont(): Promise<Uint8Array> {
  pending ??= fetch(fontAddress)
    .then(async (reply) => {
      if (!reply.ok) throw new ExportError(`PDF字体加载失败（${reply.status}）`)
      return new Uint8Array(await reply.arrayBuffer())
    })
    .catch((error) => {
      pending = null
      throw error instanceof ExportError ? error : new ExportError('PDF字体加载失败', { cause: error })
    })
  return pending
}
