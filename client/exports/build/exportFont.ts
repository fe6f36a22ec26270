/**
 * Build step: the font the PDF writer embeds. It is Debian's fonts-wqy-microhei (Chinese,
 * Japanese, Korean and Latin in TrueType outlines, which the PDF writer needs). Debian ships it
 * as a collection; the first face is taken out as a font file of its own and added to the build
 * as one asset that only a PDF export fetches. `virtual:export-font` gives its address.
 */
import { createHash } from 'node:crypto'
import { existsSync, readFileSync } from 'node:fs'
import type { Plugin } from 'vite'

export const EXPORT_FONT_PATH =
  process.env.VELMORIA_EXPORT_FONT || '/usr/share/fonts/truetype/wqy/wqy-microhei.ttc'

const ID = 'virtual:export-font'
const RESOLVED = '\0' + ID

/** The first face of a TrueType collection as a font file; a plain font file unchanged. */
export function firstFace(file: Buffer): Buffer {
  if (file.toString('latin1', 0, 4) !== 'ttcf') return file
  const start = file.readUInt32BE(12)
  const tables = file.readUInt16BE(start + 4)
  const directory = 12 + 16 * tables
  const records = Array.from({ length: tables }, (_, i) => {
    const at = start + 12 + 16 * i
    return { at, offset: file.readUInt32BE(at + 8), length: file.readUInt32BE(at + 12) }
  })
  const size = records.reduce((sum, r) => sum + Math.ceil(r.length / 4) * 4, directory)
  const out = Buffer.alloc(size)
  file.copy(out, 0, start, start + 12)
  let offset = directory
  records.forEach((record, i) => {
    file.copy(out, 12 + 16 * i, record.at, record.at + 16)
    out.writeUInt32BE(offset, 12 + 16 * i + 8)
    file.copy(out, offset, record.offset, record.offset + record.length)
    offset += Math.ceil(record.length / 4) * 4
  })
  return out
}

export function exportFontBytes(): Buffer {
  if (!existsSync(EXPORT_FONT_PATH)) {
    throw new Error(
      `The export font ${EXPORT_FONT_PATH} is missing: install fonts-wqy-microhei (scripts/install-deps.sh) ` +
        'or point VELMORIA_EXPORT_FONT at a TrueType font with Chinese characters.',
    )
  }
  return firstFace(readFileSync(EXPORT_FONT_PATH))
}

export function exportFont(): Plugin {
  let fileName = ''
  let bytes: Buffer | null = null
  const load = () => {
    if (!bytes) {
      bytes = exportFontBytes()
      fileName = `assets/export-cjk-${createHash('sha256').update(bytes).digest('hex').slice(0, 10)}.ttf`
    }
    return bytes
  }
  return {
    name: 'velmoria-export-font',
    resolveId(id) {
      return id === ID ? RESOLVED : null
    },
    load(id) {
      if (id !== RESOLVED) return null
      load()
      return `export default import.meta.env.BASE_URL + ${JSON.stringify(fileName)}`
    },
    generateBundle() {
      if (!bytes) return
      this.emitFile({ type: 'asset', fileName, source: bytes })
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const data = load()
        if (req.url?.split('?')[0] !== `/${fileName}`) return next()
        res.setHeader('Content-Type', 'font/ttf')
        res.end(data)
      })
    },
  }
}
