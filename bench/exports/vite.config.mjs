// Builds the benchmark page against the client's sources, with the client's own Vite plugins
// (the export font among them).
import { createRequire } from 'node:module'
import { fileURLToPath, URL } from 'node:url'
import { exportFont } from '../../client/exports/build/exportFont.ts'
import { cataloguePartsPlugin } from '../../client/messages/catalogueParts.ts'

const here = fileURLToPath(new URL('.', import.meta.url))
const clientRoot = fileURLToPath(new URL('../../client/', import.meta.url))
const require = createRequire(`${clientRoot}package.json`)
const vue = require('@vitejs/plugin-vue').default ?? require('@vitejs/plugin-vue')

export default {
  root: here,
  plugins: [vue(), exportFont(), cataloguePartsPlugin()],
  resolve: {
    alias: [
      { find: '@', replacement: clientRoot.replace(/\/$/, '') },
      { find: /^vue$/, replacement: require.resolve('vue/dist/vue.runtime.esm-bundler.js') },
    ],
  },
  define: {
    __VELMORIA_SERVICE_HOST__: JSON.stringify('velmoria.example'),
    __VELMORIA_PUBLIC_WEB_ORIGIN__: JSON.stringify('https://velmoria.example'),
    __VELMORIA_VERSION__: JSON.stringify('bench'),
  },
  build: { target: 'es2022', emptyOutDir: true, chunkSizeWarningLimit: 4000 },
  logLevel: 'error',
}
