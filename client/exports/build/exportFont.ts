/**
 * Build step: the Chinese font the PDF writer embeds. It is Debian's fonts-droid-fallback
 * (Apache 2.0, TrueType outlines, which the PDF writer needs), copied into the build as one asset
 * that only a PDF export fetches. `virtual:export-font` gives its address.
 */
import { createHash } from 'node:crypto'
import { existsSync, readFileSync } from 'node:fs'
import type { Plugin } from 'vite'

export const EXPORT_FONT_PATH =
  process.env.VELMORIA_EXPORT_FONT || '/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf'

const ID = 'virtual:export-font'
const RESOLVED = '\0' + ID

function fontBytes(): Buffer {
  if (!existsSync(EXPORT_FONT_PATH)) {
    throw new Error(
      `The export font ${EXPORT_FONT_PATH} is missing: install fonts-droid-fallback (scripts/install-deps.sh) ` +
        'or point VELMORIA_EXPORT_FONT at a TrueType Chinese font.',
    )
  }
  return readFileSync(EXPORT_FONT_PATH)
}

export function exportFont(): Plugin {
  let fileName = ''
  let bytes: Buffer | null = null
  const load = () => {
    if (!bytes) {
      bytes = fontBytes()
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
