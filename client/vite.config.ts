import { fileURLToPath, URL } from 'node:url'
import vue from '@vitejs/plugin-vue'
import { defineConfig } from 'vite'
import { exportFont } from './exports/build/exportFont.ts'
import { cataloguePartsPlugin } from './messages/catalogueParts.ts'

const clientRoot = fileURLToPath(new URL('.', import.meta.url))

// The service host is fixed when the client is built; no user setting changes it.
const serviceHost = process.env.VELMORIA_SERVICE_HOST || 'velmoria.example'
const publicWebOrigin = process.env.VELMORIA_PUBLIC_WEB_ORIGIN || `https://${serviceHost}`
// Only an address someone configured: lines that credit the product leave out a stand-in one.
const configuredPublicOrigin =
  process.env.VELMORIA_PUBLIC_WEB_ORIGIN ||
  (process.env.VELMORIA_SERVICE_HOST ? `https://${process.env.VELMORIA_SERVICE_HOST}` : '')

const LOCAL_SERVICE_ORIGIN = 'http://127.0.0.1:3000'
const previewSecurityHeaders = {
  'Content-Security-Policy':
    "default-src 'self'; script-src 'self'; object-src 'none'; base-uri 'none'; " +
    "frame-ancestors 'none'; form-action 'self'; style-src 'self' 'unsafe-inline'; " +
    `img-src 'self' data: blob: https: ${LOCAL_SERVICE_ORIGIN}; font-src 'self' data:; ` +
    `connect-src 'self' blob: data: ${LOCAL_SERVICE_ORIGIN} https:; worker-src 'self' blob:`,
  'X-Frame-Options': 'DENY',
  'Referrer-Policy': 'no-referrer',
  'X-Content-Type-Options': 'nosniff',
}

export default defineConfig({
  root: clientRoot,
  plugins: [vue(), exportFont(), cataloguePartsPlugin()],
  resolve: {
    alias: { '@': clientRoot },
  },
  define: {
    __VELMORIA_SERVICE_HOST__: JSON.stringify(serviceHost),
    __VELMORIA_PUBLIC_WEB_ORIGIN__: JSON.stringify(publicWebOrigin),
    __VELMORIA_CONFIGURED_PUBLIC_ORIGIN__: JSON.stringify(configuredPublicOrigin),
    __VELMORIA_VERSION__: JSON.stringify(process.env.npm_package_version || '3.0.6'),
    // The texts use the composition API only, with no i18n components or directive in templates:
    // leaving out the rest of the library keeps it out of the first load.
    __VUE_I18N_LEGACY_API__: 'false',
    __VUE_I18N_FULL_INSTALL__: 'false',
    __INTLIFY_PROD_DEVTOOLS__: 'false',
  },
  build: {
    target: 'es2022',
    outDir: 'dist',
    emptyOutDir: true,
    rolldownOptions: {
      // The widget page is built on its own (vite.widget.config.ts), so that it shares no chunk
      // with the web client and stays small.
      input: {
        main: fileURLToPath(new URL('./index.html', import.meta.url)),
        print: fileURLToPath(new URL('./desktop-print.html', import.meta.url)),
      },
      output: {
        codeSplitting: {
          groups: [
            // The framework and Vite's preload helper load on every page; keeping the
            // helper here stops a lazy chunk from being pulled into the first load.
            {
              name: 'vendor',
              test: /node_modules[\\/](@vue|vue|vue-router|pinia|vue-i18n|@intlify)[\\/]|vite[\\/]preload-helper|modulepreload-polyfill/,
              priority: 20,
            },
            // The HTTP library comes with the first request to the service (core/api/apiClient.ts).
            { name: 'http', test: /node_modules[\\/]axios[\\/]/, priority: 20 },
            { name: 'charts', test: /node_modules[\\/](echarts|zrender)[\\/]/, priority: 10 },
            { name: 'editor', test: /node_modules[\\/](@tiptap|prosemirror-[a-z-]+)[\\/]/, priority: 10 },
            {
              name: 'exports',
              test: /node_modules[\\/](jszip|jspdf|docx|html-to-image|html2canvas|canvg|pako|fflate)[\\/]/,
              priority: 10,
            },
          ],
        },
      },
    },
  },
  server: { port: 5173, strictPort: true },
  // The preview (what the end-to-end suite drives) is held to the same security headers as the
  // pages the service and the desktop shell serve, with the local service as its API.
  preview: { port: 4173, strictPort: true, host: '127.0.0.1', headers: previewSecurityHeaders },
})
