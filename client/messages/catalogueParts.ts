import { readdirSync } from 'node:fs'
import { join } from 'node:path'
import { fileURLToPath, URL } from 'node:url'
import type { Plugin } from 'vite'
import { FIRST_AREAS } from './firstAreas.ts'

const clientRoot = fileURLToPath(new URL('../', import.meta.url))

const CATALOGUE_PART = 'virtual:catalogue/'

// `virtual:catalogue/<language>/<first|areas>`: one part of a language's texts, its area files
// merged into one tree and built into one chunk. Adding an area file needs no change here.
export function cataloguePartsPlugin(): Plugin {
  return {
    name: 'velmoria-catalogue-parts',
    resolveId: (id) => (id.startsWith(CATALOGUE_PART) ? `\0${id}` : null),
    load(id) {
      if (!id.startsWith(`\0${CATALOGUE_PART}`)) return null
      const [folder, part] = id.slice(CATALOGUE_PART.length + 1).split('/')
      const folderPath = join(clientRoot, 'messages', folder)
      const files = readdirSync(folderPath)
        .filter((file) => /^[A-Za-z]+\.ts$/.test(file) && file !== 'index.ts')
        .filter((file) => FIRST_AREAS.includes(file.slice(0, -3)) === (part === 'first'))
        .sort()
      this.addWatchFile(folderPath)
      const imports = files.map(
        (file, index) => `import area${index} from ${JSON.stringify(join(folderPath, file))}`,
      )
      const entries = files.map((file, index) => `${JSON.stringify(file)}: area${index}`)
      return [
        `import { mergeAreas } from ${JSON.stringify(join(clientRoot, 'messages', 'merge.ts'))}`,
        ...imports,
        `export default mergeAreas({ ${entries.join(', ')} })`,
      ].join('\n')
    },
  }
}
