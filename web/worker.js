// Appended to manuscript.js: loaded as a Web Worker, the module converts the
// documents the page posts to it, one message each:
//   {id, bytes, name, format, codePage, modified}
// and answers {id, progress: [done, total]} while reading, then
// {id, result: {ok, output, messages}} (output's buffer transferred), with
// restart: true when the module aborted and the worker has closed.
// The first message it sends is {ready: true, codePages} or {failed}.
if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope &&
    typeof document === 'undefined' && !self.ManuscriptConverterNoWorker) {
  ManuscriptConverter().then((converter) => {
    self.onmessage = (event) => {
      const {id, bytes, name, format, codePage, modified} = event.data;
      const progress = (done, total) => self.postMessage({id, progress: [done, total]});
      try {
        const result = converter.convert(bytes, {name, format, codePage, modified, progress});
        self.postMessage({id, result}, [result.output.buffer]);
      } catch (error) {
        // The module aborted (out of memory, say) and cannot go on: this
        // document fails, and the page starts a fresh worker for the others.
        const result = {ok: false, output: new Uint8Array(), messages: [name + ': ' + error]};
        self.postMessage({id, result, restart: true});
        self.close();
      }
    };
    self.postMessage({ready: true, codePages: converter.codePages()});
  }, (error) => self.postMessage({failed: String(error)}));
}
